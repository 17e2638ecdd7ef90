// RealAudio files through the RealAudio client engine: a player opens the file and plays it into
// an audio sink of ours that writes the temporary WAV. The engine library is looked up and loaded
// on first use and stays loaded for the rest of the run.
#include <windows.h>
#include <objbase.h>

#include <mutex>

#include "core/win32/Handles.h"
#include "formats/DecodedWavFile.h"
#include "formats/SystemDecoders.h"
#include "formats/win32/ComScope.h"
#include "formats/win32/RealAudioEngine.h"
#include "formats/win32/SystemDecoderLibraries.h"
#include "formats/win32/SystemLibrary.h"

namespace tv {

namespace {

// Writes what the player delivers, on the engine's thread, into the WAV file: the header when the
// stream's format arrives, then each buffer; the sizes are patched by finish().
class WavFileSink final : public IRealAudioSink {
 public:
  explicit WavFileSink(const std::string& path) { created_ = out_.create(path); }

  void STDMETHODCALLTYPE OnFormat(const RealAudioFormat* format) override {
    std::lock_guard<std::mutex> hold(lock_);
    if (!created_ || finished_ || out_.hasHeader() || !format || format->channels == 0 || format->rate == 0) return;
    const uint16_t bits = format->bitsPerSample ? format->bitsPerSample : 16;
    WavFormat f = WavFormat::pcm(format->rate, format->channels, bits);
    if (bits <= 16) {  // 8-bit samples take one byte, wider ones up to 16 bits two
      f.setBlockAlign(static_cast<uint16_t>(format->channels * (bits < 9 ? 1 : 2)));
      f.setAvgBytesPerSecond(format->rate * f.blockAlign());
    }
    out_.writeHeader(f, kWavSizeUnknown, kWavSizeUnknown);
  }

  void STDMETHODCALLTYPE OnBuffer(const void* data, uint32_t bytes) override {
    std::lock_guard<std::mutex> hold(lock_);
    if (finished_ || !out_.hasHeader()) return;
    out_.append(data, bytes);
  }

  // Done, or Failed with the message: nothing arrived, or the file would not take it.
  TaskResult finish(const std::string& src, const std::string& tmp, std::string* error) {
    std::lock_guard<std::mutex> hold(lock_);
    finished_ = true;
    const bool hadAudio = out_.hasHeader();
    const bool ok = created_ && out_.finish();
    if (ok) return TaskResult::Done;
    if (error) {
      *error = !created_    ? "Impossible de créer le fichier temporaire \"" + tmp + "\"."
               : !hadAudio ? "Le lecteur RealAudio n'a rendu aucun son pour le fichier \"" + src + "\"."
                           : "Impossible d'écrire le fichier temporaire \"" + tmp + "\".";
    }
    return TaskResult::Failed;
  }

 private:
  std::mutex lock_;
  DecodedWavFile out_;
  bool created_ = false;
  bool finished_ = false;
};

// The engine and its player, closed in the order the engine wants: stop, detach, close.
class Session {
 public:
  Session(CloseEngineFn closeEngine) : closeEngine_(closeEngine) {}
  ~Session() {
    if (player_) {
      if (begun_) player_->Stop();
      if (sink_) player_->RemoveSink(sink_);
      engine_->ClosePlayer(player_);
    }
    if (engine_) closeEngine_(engine_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  IRealAudioEngine* engine_ = nullptr;
  IRealAudioPlayer* player_ = nullptr;
  IRealAudioSink* sink_ = nullptr;
  bool begun_ = false;

 private:
  CloseEngineFn closeEngine_;
};

const char* const kEngineMissing =
    "Unable to load Real Audio Core DLL.\r\n\r\nThis software required that the Real Audio Player be installed on "
    "your computer to load these files. Please download and install an uptodate version of Real Player.";
const char* const kOpenFailed =
    "Unable to open file with Real Player.\r\n\r\nThis might mean you do not have the codec installed.\r\n\r\nTo "
    "resolve this, attempt to load the file using Real Player manually.";

}  // namespace

std::string RealAudioEngineLibraryPath() {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Software\\RealNetworks\\Preferences\\DT_Common", 0, KEY_READ, &opened) !=
      ERROR_SUCCESS)
    return std::string();
  UniqueKey key(opened);
  std::wstring value;
  DWORD type = 0, bytes = 0;
  if (RegQueryValueExW(key.get(), nullptr, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ && bytes > 0) {
    value.assign(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD got = bytes;
    if (RegQueryValueExW(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &got) != ERROR_SUCCESS)
      value.clear();
    value.resize(wcsnlen(value.c_str(), value.size()));
  }
  if (value.empty()) return std::string();
  std::string folder = narrow(value);
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder + "pnen3260.dll";
}

TaskResult DecodeRealAudioWithEngine(HMODULE engine, const std::string& src, const std::string& tmp, IProgress& progress,
                              std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return TaskResult::Failed;
  };
  progress.setText(0, "Decoding Real Audio");
  progress.setText(1, src);
  auto createEngine = reinterpret_cast<CreateEngineFn>(reinterpret_cast<void*>(GetProcAddress(engine, "CreateEngine")));
  auto closeEngine = reinterpret_cast<CloseEngineFn>(reinterpret_cast<void*>(GetProcAddress(engine, "CloseEngine")));
  if (!createEngine || !closeEngine) return fail(kEngineMissing);
  const auto srcAnsi = ansiPath(src);
  if (!srcAnsi) return fail("Cannot open the file \"" + src + "\". Check it exists and you have read access.");

  ComScope com;
  WavFileSink sink(tmp);  // outlives the session, which detaches it
  TaskResult result = TaskResult::Done;
  {
    Session session(closeEngine);
    if (FAILED(createEngine(&session.engine_)) || !session.engine_) return fail(kEngineMissing);
    if (FAILED(session.engine_->CreatePlayer(&session.player_)) || !session.player_) {
      session.player_ = nullptr;
      return fail(kOpenFailed);
    }
    if (FAILED(session.player_->AddSink(&sink))) return fail(kOpenFailed);
    session.sink_ = &sink;
    progress.setProgress(0.1);
    const std::string url = "file:" + *srcAnsi;
    if (FAILED(session.player_->OpenURL(url.c_str()))) return fail(kOpenFailed);
    if (FAILED(session.player_->Begin())) return fail(kOpenFailed);
    session.begun_ = true;
    double g = 0.9;
    while (!session.player_->IsDone()) {
      if (progress.pump()) {
        result = TaskResult::Cancelled;
        break;
      }
      Sleep(10);
      g *= 0.999;
      progress.setProgress(1 - g);
    }
  }
  const TaskResult written = sink.finish(src, tmp, error);
  return result != TaskResult::Done ? result : written;
}

TaskResult DecodeRealAudio(const std::string& src, const std::string& tmp, IProgress& progress, std::string* error) {
  static std::mutex lock;
  static HMODULE engine = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock);
    if (!engine) {
      const std::string path = RealAudioEngineLibraryPath();
      LoadedLibrary lib(path.empty() ? std::string("pnen3260.dll") : path);
      if (!lib) {
        progress.setText(0, "Decoding Real Audio");
        progress.setText(1, src);
        if (error) *error = kEngineMissing;
        return TaskResult::Failed;
      }
      engine = lib.release();  // kept for the rest of the run
    }
  }
  return DecodeRealAudioWithEngine(engine, src, tmp, progress, error);
}

}  // namespace tv
