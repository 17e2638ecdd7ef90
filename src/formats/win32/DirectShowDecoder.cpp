// Any media file the system can play, decoded by a DirectShow graph: the graph renders the file,
// loses its video branch, and its audio renderer is replaced by a Sample Grabber (asking for PCM)
// and a Null Renderer. Without a clock the graph runs as fast as it can; the grabber's buffer
// callback appends each buffer to the temporary WAV on the graph's streaming thread. The graph is
// stopped before the header is finalised, so that no buffer arrives while it is rewritten.
#include <windows.h>
#include <dshow.h>
#include <qedit.h>

#include <mutex>
#include <vector>

#include "core/File.h"
#include "core/Path.h"
#include "formats/DecodedWavFile.h"
#include "formats/SystemDecoders.h"
#include "formats/win32/ComScope.h"
#include "formats/win32/SystemDecoderLibraries.h"
#include "core/win32/WideText.h"

namespace tv {

namespace {

// qedit's filters; their class ids are not in every SDK's headers.
const CLSID kClsidSampleGrabber = {0xC1F400A0, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
const CLSID kClsidNullRenderer = {0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};

// A media type whose format block and interface are freed with it.
struct MediaType : AM_MEDIA_TYPE {
  MediaType() : AM_MEDIA_TYPE() {}
  ~MediaType() {
    if (cbFormat && pbFormat) CoTaskMemFree(pbFormat);
    if (pUnk) pUnk->Release();
  }
  MediaType(const MediaType&) = delete;
  MediaType& operator=(const MediaType&) = delete;
};

// Receives the grabber's buffers on the streaming thread.
class BufferSink final : public ISampleGrabberCB {
 public:
  explicit BufferSink(DecodedWavFile& out) : out_(out) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ISampleGrabberCB)) {
      *object = static_cast<ISampleGrabberCB*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the decoder's stack, longer than the graph.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP SampleCB(double, IMediaSample*) override { return S_OK; }
  STDMETHODIMP BufferCB(double time, BYTE* buffer, long bytes) override {
    std::lock_guard<std::mutex> hold(lock_);
    if (closed_ || !buffer || bytes <= 0) return S_OK;
    out_.append(buffer, static_cast<size_t>(bytes));
    sampleTime_ = time;
    return S_OK;
  }

  double sampleTime() {
    std::lock_guard<std::mutex> hold(lock_);
    return sampleTime_;
  }
  // No buffer is written after this; the file is finalised under the same lock.
  bool close() {
    std::lock_guard<std::mutex> hold(lock_);
    closed_ = true;
    return out_.finish();
  }

 private:
  std::mutex lock_;
  DecodedWavFile& out_;
  double sampleTime_ = 0;
  bool closed_ = false;
};

std::string failureMessage(const std::string& src) {
  const std::string ext = asciiLower(extensionOf(src));
  if (ext == ".wma")
    return "Cannot open file \"" + src +
           "\". It is possible that the file does not exist, it is corrupt or the file is protected with Digital "
           "Rights Management (DRM) which limits the recording to limited players.";
  if (!fileExists(src)) return "Cannot open the file \"" + src + "\". Check it exists and you have read access.";
  if (ext == ".msv" || ext == ".dvf")
    return "Cannot open the file \"" + src +
           "\" because the codec it needs is not installed. Please download and install the Sony codec for these "
           "files from https://www.holvane.com/trelvox/codecs.html#sony.";
  return "Cannot open the file \"" + src +
         "\". This means that either the file format is not supported by this program or that a required codec or "
         "plugin is not installed.\r\nThe formats this program reads, and the codecs they need, are listed at "
         "https://www.holvane.com/trelvox/formats.html.";
}

std::vector<IBaseFilter*> filtersOf(IGraphBuilder* graph) {
  std::vector<IBaseFilter*> filters;  // each with a reference of its own
  ComPtr<IEnumFilters> e;
  if (FAILED(graph->EnumFilters(e.out())) || !e) return filters;
  IBaseFilter* f = nullptr;
  while (e->Next(1, &f, nullptr) == S_OK) filters.push_back(f);
  return filters;
}

void releaseAll(std::vector<IBaseFilter*>& filters) {
  for (IBaseFilter* f : filters) f->Release();
  filters.clear();
}

// The first pin of `filter` in `direction` that is connected (with its peer), or false.
bool connectedPin(IBaseFilter* filter, PIN_DIRECTION direction, ComPtr<IPin>* pin, ComPtr<IPin>* peer) {
  ComPtr<IEnumPins> e;
  if (FAILED(filter->EnumPins(e.out())) || !e) return false;
  ComPtr<IPin> p;
  while (e->Next(1, p.out(), nullptr) == S_OK) {
    PIN_DIRECTION d;
    if (FAILED(p->QueryDirection(&d)) || d != direction) continue;
    ComPtr<IPin> to;
    if (SUCCEEDED(p->ConnectedTo(to.out())) && to) {
      if (pin) {
        *pin->out() = p.get();
        p->AddRef();
      }
      if (peer) {
        *peer->out() = to.get();
        to->AddRef();
      }
      return true;
    }
  }
  return false;
}

bool hasVideoInput(IBaseFilter* filter) {
  ComPtr<IEnumPins> e;
  if (FAILED(filter->EnumPins(e.out())) || !e) return false;
  ComPtr<IPin> p;
  while (e->Next(1, p.out(), nullptr) == S_OK) {
    PIN_DIRECTION d;
    if (FAILED(p->QueryDirection(&d)) || d != PINDIR_INPUT) continue;
    MediaType mt;
    if (p->ConnectionMediaType(&mt) == S_OK && IsEqualGUID(mt.majortype, MEDIATYPE_Video)) return true;
  }
  return false;
}

// The first pin of `filter` in `direction`, connected or not.
bool firstPin(IBaseFilter* filter, PIN_DIRECTION direction, ComPtr<IPin>* out) {
  ComPtr<IEnumPins> e;
  if (FAILED(filter->EnumPins(e.out())) || !e) return false;
  while (e->Next(1, out->out(), nullptr) == S_OK) {
    PIN_DIRECTION d;
    if (SUCCEEDED((*out)->QueryDirection(&d)) && d == direction) return true;
  }
  out->reset();
  return false;
}

// Removes the audio renderer: from a filter without a connected input (the source), follows
// connected outputs downstream to the filter that has none, which must be fed with audio; returns
// the output pin that fed it.
bool detachRenderer(IGraphBuilder* graph, ComPtr<IPin>* upstream) {
  std::vector<IBaseFilter*> filters = filtersOf(graph);
  IBaseFilter* start = nullptr;
  for (IBaseFilter* f : filters) {
    if (!connectedPin(f, PINDIR_INPUT, nullptr, nullptr) && connectedPin(f, PINDIR_OUTPUT, nullptr, nullptr)) {
      start = f;
      break;
    }
  }
  bool found = false;
  if (start) {
    start->AddRef();
    IBaseFilter* current = start;
    for (int hops = 0; hops < 64; ++hops) {
      ComPtr<IPin> out, in;
      if (!connectedPin(current, PINDIR_OUTPUT, &out, &in)) break;
      PIN_INFO info = {};
      if (FAILED(in->QueryPinInfo(&info)) || !info.pFilter) break;
      IBaseFilter* next = info.pFilter;  // with a reference
      if (!connectedPin(next, PINDIR_OUTPUT, nullptr, nullptr)) {
        // Only a filter fed with audio is an audio renderer (a video-only file ends elsewhere).
        MediaType mt;
        if (in->ConnectionMediaType(&mt) != S_OK || !IsEqualGUID(mt.majortype, MEDIATYPE_Audio)) {
          next->Release();
          break;
        }
        *upstream->out() = out.get();
        out->AddRef();
        found = SUCCEEDED(graph->RemoveFilter(next));
        next->Release();
        break;
      }
      current->Release();
      current = next;
    }
    current->Release();
  }
  releaseAll(filters);
  return found;
}

// A filter graph manager without a clock, so that the graph runs as fast as it can.
bool makeGraph(ComPtr<IGraphBuilder>* graph) {
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph->outVoid())))
    return false;
  ComPtr<IMediaFilter> filter;
  if (SUCCEEDED((*graph)->QueryInterface(IID_IMediaFilter, filter.outVoid()))) filter->SetSyncSource(nullptr);
  return true;
}

// The graph that ends in the Sample Grabber (asking for PCM) and the Null Renderer.
struct DecodingGraph {
  ComPtr<IGraphBuilder> graph;
  ComPtr<IBaseFilter> grabberFilter, nullRenderer;
  ComPtr<ISampleGrabber> grabber;

  // The file's source filter connected to the grabber through the splitter and decoder the graph
  // finds for one of its outputs. No renderer is ever made: the graph needs no sound device, and
  // a video track is left unconnected.
  bool buildFromSource(const std::string& src) {
    ComPtr<IBaseFilter> source;
    ComPtr<IPin> grabberIn;
    if (!start() || FAILED(graph->AddSourceFilter(wide(src).c_str(), L"Source", source.out())) ||
        !addGrabber(&grabberIn))
      return false;
    ComPtr<IEnumPins> e;
    if (FAILED(source->EnumPins(e.out())) || !e) return false;
    ComPtr<IPin> p;
    while (e->Next(1, p.out(), nullptr) == S_OK) {
      PIN_DIRECTION d;
      if (SUCCEEDED(p->QueryDirection(&d)) && d == PINDIR_OUTPUT && SUCCEEDED(graph->Connect(p.get(), grabberIn.get())))
        return addNullRenderer();
    }
    return false;
  }

  // The graph renders the file for playback; its video branch is removed and its audio renderer
  // replaced by the grabber. For sources whose outputs cannot be connected directly.
  bool buildByRendering(const std::string& src) {
    ComPtr<IPin> upstream, grabberIn;
    if (!start() || FAILED(graph->RenderFile(wide(src).c_str(), nullptr))) return false;
    std::vector<IBaseFilter*> filters = filtersOf(graph.get());
    for (IBaseFilter* f : filters)
      if (hasVideoInput(f)) graph->RemoveFilter(f);
    releaseAll(filters);
    return detachRenderer(graph.get(), &upstream) && addGrabber(&grabberIn) &&
           SUCCEEDED(graph->Connect(upstream.get(), grabberIn.get())) && addNullRenderer();
  }

 private:
  bool start() {
    grabber.reset();
    grabberFilter.reset();
    nullRenderer.reset();
    return makeGraph(&graph);
  }

  bool addGrabber(ComPtr<IPin>* input) {
    if (FAILED(CoCreateInstance(kClsidSampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                grabberFilter.outVoid())) ||
        FAILED(graph->AddFilter(grabberFilter.get(), L"SampleGrabber")) ||
        FAILED(grabberFilter->QueryInterface(IID_ISampleGrabber, grabber.outVoid())))
      return false;
    AM_MEDIA_TYPE want = {};
    want.majortype = MEDIATYPE_Audio;
    want.subtype = MEDIASUBTYPE_PCM;
    want.formattype = FORMAT_WaveFormatEx;
    return SUCCEEDED(grabber->SetMediaType(&want)) && SUCCEEDED(grabber->SetOneShot(FALSE)) &&
           SUCCEEDED(grabber->SetBufferSamples(TRUE)) && firstPin(grabberFilter.get(), PINDIR_INPUT, input);
  }

  bool addNullRenderer() {
    ComPtr<IPin> grabberOut, nullIn;
    return SUCCEEDED(CoCreateInstance(kClsidNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                      nullRenderer.outVoid())) &&
           SUCCEEDED(graph->AddFilter(nullRenderer.get(), L"Null Renderer")) &&
           firstPin(grabberFilter.get(), PINDIR_OUTPUT, &grabberOut) &&
           firstPin(nullRenderer.get(), PINDIR_INPUT, &nullIn) &&
           SUCCEEDED(graph->Connect(grabberOut.get(), nullIn.get()));
  }
};

}  // namespace

TaskResult DecodeWithDirectShowGraph(const std::string& src, const std::string& tmp, IProgress& progress, std::string* error,
                              DirectShowWay way) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return TaskResult::Failed;
  };
  progress.setText(0, "Decoding with DirectX");
  progress.setText(1, fileNameOf(src));

  ComScope com;
  DecodedWavFile out;
  BufferSink sink(out);  // outlives every graph object below
  DecodingGraph g;
  const bool built = way == DirectShowWay::Rendering ? g.buildByRendering(src)
                                                    : g.buildFromSource(src) || g.buildByRendering(src);
  if (!built) return fail(failureMessage(src));
  IGraphBuilder* graph = g.graph.get();
  ISampleGrabber* grabber = g.grabber.get();

  // The format as connected, into the provisional header.
  WavFormat format;
  {
    MediaType mt;
    if (FAILED(grabber->GetConnectedMediaType(&mt)) || !IsEqualGUID(mt.formattype, FORMAT_WaveFormatEx) ||
        !mt.pbFormat || mt.cbFormat < 16)
      return fail(failureMessage(src));
    const size_t n = mt.cbFormat < kWavFormatBufferSize ? mt.cbFormat : kWavFormatBufferSize;
    std::copy(mt.pbFormat, mt.pbFormat + n, format.bytes.begin());
    // The record's extra bytes are only those the type carries.
    const size_t extra = n >= kWavFormatHeaderSize ? n - kWavFormatHeaderSize : 0;
    if (n < kWavFormatHeaderSize || format.cbSize() > extra) format.setCbSize(static_cast<uint16_t>(extra));
  }
  if (!out.create(tmp) || !out.writeHeader(format, kWavSizeUnknown, kWavSizeUnknown))
    return fail("Impossible de créer le fichier temporaire \"" + tmp + "\".");
  if (FAILED(grabber->SetCallback(&sink, 1))) {
    sink.close();
    return fail(failureMessage(src));
  }

  double duration = 1;
  {
    ComPtr<IMediaSeeking> seeking;
    LONGLONG units = 0;
    if (SUCCEEDED(graph->QueryInterface(IID_IMediaSeeking, seeking.outVoid())) &&
        SUCCEEDED(seeking->GetDuration(&units)) && units > 10000000)
      duration = static_cast<double>(units) / 1e7;
  }
  ComPtr<IMediaControl> control;
  ComPtr<IMediaEvent> events;
  if (FAILED(graph->QueryInterface(IID_IMediaControl, control.outVoid())) ||
      FAILED(graph->QueryInterface(IID_IMediaEvent, events.outVoid()))) {
    grabber->SetCallback(nullptr, 1);
    sink.close();
    return fail(failureMessage(src));
  }
  TaskResult result = TaskResult::Done;
  if (FAILED(control->Run())) {
    result = TaskResult::Failed;
  } else {
    for (;;) {
      long code = 0;
      const HRESULT hr = events->WaitForCompletion(1000, &code);
      if (hr == S_OK) {
        if (code != EC_COMPLETE) result = TaskResult::Failed;  // the graph gave up on the file
        break;
      }
      if (hr != E_ABORT) {  // not the step's time-out
        result = TaskResult::Failed;
        break;
      }
      if (progress.pump()) {
        result = TaskResult::Cancelled;
        break;
      }
      const double done = sink.sampleTime() / duration;
      progress.setProgress(done < 0 ? 0 : done > 1 ? 1 : done);
    }
  }
  // The streaming thread ends with the graph; only then is the header rewritten.
  control->Stop();
  grabber->SetCallback(nullptr, 1);
  const bool written = sink.close();
  if (result == TaskResult::Failed) return fail(failureMessage(src));
  if (result == TaskResult::Done && !written) return fail("Impossible d'écrire le fichier temporaire \"" + tmp + "\".");
  return result;
}

TaskResult DecodeWithDirectShow(const std::string& src, const std::string& tmp, IProgress& progress, std::string* error) {
  return DecodeWithDirectShowGraph(src, tmp, progress, error, DirectShowWay::SourceFirst);
}

}  // namespace tv
