/* The test VST 2 plug-ins, one module per kind (PLUGIN_KIND), laid out from the interface's published
 * description like the host's own declarations. Each instance is allocated by the entry point and
 * freed by close.
 * The gain module with its own editor (KIND_EDITOR) answers the editor's rectangle, opens a child
 * window of the window the host gives it with a button "Quart" that sets the gain to 0.25 (through
 * setParameter's own path and the host's automate request), and closes it again. It appends the editor
 * calls it gets to "editor-calls.txt" beside the module, so that a test can check what the host sent:
 * "13", "14", the first "19", and "15 alive" (or "15 gone" when the host destroyed the window before
 * asking the plug-in to close it). */
#include <windows.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { KIND_GAIN = 1, KIND_DELAY, KIND_WIDE, KIND_NO_REPLACING, KIND_NAN, KIND_NO_MAIN, KIND_BAD_MAGIC, KIND_FAULT,
       KIND_THROUGH, KIND_EDITOR };

#define DELAY_FRAMES 100

typedef struct Record Record;
typedef intptr_t (*Host)(Record*, int32_t, int32_t, intptr_t, void*, float);

struct Record {
  int32_t magic;
  intptr_t (*dispatcher)(Record*, int32_t, int32_t, intptr_t, void*, float);
  void (*process)(Record*, float**, float**, int32_t);
  void (*setParameter)(Record*, int32_t, float);
  float (*getParameter)(Record*, int32_t);
  int32_t programs, params, inputs, outputs, flags;
  intptr_t reserved1, reserved2;
  int32_t initialDelay, realQualities, offQualities;
  float ioRatio;
  void *object, *user;
  int32_t uniqueId, version;
  void (*processReplacing)(Record*, float**, float**, int32_t);
  void (*processDoubleReplacing)(Record*, double**, double**, int32_t);
  char future[56];
};

typedef struct {
  Record record; /* first: the record's address is the instance's */
  float gain;
  float line[2][DELAY_FRAMES];
  int at;
  int open, mains;
  Host host;
  HWND editor;
  int idled;
} Instance;

#define EDITOR_WIDTH 240
#define EDITOR_HEIGHT 120
#define QUART_BUTTON 1

static const char* effectName(void) {
  switch (PLUGIN_KIND) {
    case KIND_GAIN: return "Test Half Gain";
    case KIND_DELAY: return "Test Delay";
    case KIND_WIDE: return "Test Wide";
    case KIND_NO_REPLACING: return "Test Old Style";
    case KIND_NAN: return "Test Not A Number";
    case KIND_FAULT: return "Test Fault";
    case KIND_THROUGH: return "";  /* listed by its file name */
    case KIND_EDITOR: return "Test Own Editor";
    default: return "Test Unlisted";
  }
}

static HMODULE thisModule(void) {
  HMODULE m = 0;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     (LPCSTR)(void*)thisModule, &m);
  return m;
}

static void logCall(const char* line) {
  char path[MAX_PATH];
  char* slash;
  FILE* f;
  if (!GetModuleFileNameA(thisModule(), path, MAX_PATH)) return;
  slash = strrchr(path, '\\');
  if (!slash || (size_t)(slash - path) + 20 > sizeof path) return;
  strcpy(slash + 1, "editor-calls.txt");
  f = fopen(path, "a");
  if (!f) return;
  fprintf(f, "%s\n", line);
  fclose(f);
}

static LRESULT CALLBACK editorProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  Instance* in = (Instance*)GetWindowLongPtrA(w, GWLP_USERDATA);
  if (message == WM_COMMAND && LOWORD(wParam) == QUART_BUTTON && HIWORD(wParam) == BN_CLICKED && in) {
    in->gain = 0.25f;
    in->host(&in->record, 0 /* automate */, 0, 0, 0, 0.25f);
    return 0;
  }
  return DefWindowProcA(w, message, wParam, lParam);
}

static intptr_t openEditor(Instance* in, HWND parent) {
  WNDCLASSA wc;
  HMODULE module = thisModule();
  memset(&wc, 0, sizeof wc);
  wc.lpfnWndProc = editorProc;
  wc.hInstance = module;
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = "TvTestVstEditor";
  RegisterClassA(&wc); /* fails harmlessly when already registered */
  in->editor = CreateWindowExA(0, "TvTestVstEditor", "", WS_CHILD | WS_VISIBLE, 0, 0, EDITOR_WIDTH, EDITOR_HEIGHT,
                               parent, 0, module, 0);
  if (!in->editor) return 0;
  SetWindowLongPtrA(in->editor, GWLP_USERDATA, (LONG_PTR)in);
  CreateWindowExA(0, "BUTTON", "Quart", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 80, 40, 80, 28, in->editor,
                  (HMENU)(intptr_t)QUART_BUTTON, module, 0);
  return 1;
}

static intptr_t editorCall(Instance* in, int32_t op, void* ptr) {
  static short rect[4] = {0, 0, EDITOR_HEIGHT, EDITOR_WIDTH}; /* top, left, bottom, right */
  switch (op) {
    case 13:
      logCall("13");
      *(short**)ptr = rect;
      return 1;
    case 14:
      logCall("14");
      return openEditor(in, (HWND)ptr);
    case 15:
      logCall(in->editor && IsWindow(in->editor) ? "15 alive" : "15 gone");
      if (in->editor && IsWindow(in->editor)) DestroyWindow(in->editor);
      in->editor = 0;
      return 1;
    default: /* 19 */
      if (!in->idled++) logCall("19");
      return 1;
  }
}

static intptr_t dispatcher(Record* r, int32_t op, int32_t index, intptr_t value, void* ptr, float opt) {
  Instance* in = (Instance*)r;
  switch (op) {
    case 0: in->open = 1; return 0;
    case 1: free(in); return 0;
    case 8: strcpy((char*)ptr, index == 0 ? "Gain" : "?"); return 0;
    case 12: in->mains = (int)value; return 0;
    case 45: strcpy((char*)ptr, effectName()); return 1;
    case 13:
    case 14:
    case 15:
    case 19: return PLUGIN_KIND == KIND_EDITOR ? editorCall(in, op, ptr) : 0;
    default: return 0;
  }
}

static void setParameter(Record* r, int32_t index, float v) { if (index == 0) ((Instance*)r)->gain = v; }
static float getParameter(Record* r, int32_t index) { return index == 0 ? ((Instance*)r)->gain : 0.0f; }

static void processReplacing(Record* r, float** inputs, float** outputs, int32_t n) {
  Instance* in = (Instance*)r;
  int c, i;
  for (c = 0; c < r->outputs; ++c)
    for (i = 0; i < n; ++i) {
      switch (PLUGIN_KIND) {
        case KIND_GAIN:
        case KIND_EDITOR: outputs[c][i] = inputs[c][i] * in->gain; break;
        case KIND_DELAY: {
          float* line = in->line[c];
          const int at = (in->at + i) % DELAY_FRAMES;
          outputs[c][i] = line[at];
          line[at] = inputs[c][i];
          break;
        }
        case KIND_WIDE: outputs[c][i] = c == 0 ? inputs[0][i] + inputs[1][i] : inputs[0][i] - inputs[1][i]; break;
        case KIND_NAN: outputs[c][i] = NAN; break;
        case KIND_FAULT: *(volatile int*)(intptr_t)16 = 1; break;
        default: outputs[c][i] = inputs[c][i]; break;
      }
    }
  if (PLUGIN_KIND == KIND_DELAY) in->at = (in->at + n) % DELAY_FRAMES;
}

Record* plugin_main(Host host) {
  Instance* in = (Instance*)calloc(1, sizeof(Instance));
  if (host(0, 1, 0, 0, 0, 0) != 2) return 0; /* the host answers the version request with 2 */
  in->record.magic = PLUGIN_KIND == KIND_BAD_MAGIC ? 0x12345678 : 0x56737450;
  in->record.dispatcher = dispatcher;
  in->record.setParameter = setParameter;
  in->record.getParameter = getParameter;
  in->record.programs = 1;
  in->host = host;
  in->record.params = PLUGIN_KIND == KIND_GAIN || PLUGIN_KIND == KIND_EDITOR ? 1 : 0;
  in->record.inputs = in->record.outputs = 2;
  in->record.flags = PLUGIN_KIND == KIND_NO_REPLACING ? 0 : (1 << 4);
  if (PLUGIN_KIND == KIND_EDITOR) in->record.flags |= 1 << 0; /* has an editor */
  in->record.processReplacing = PLUGIN_KIND == KIND_NO_REPLACING ? 0 : processReplacing;
  in->record.ioRatio = 1.0f;
  in->gain = 0.5f;
  return &in->record;
}
