// The fault guard around plug-in calls: a vectored exception handler, installed once, sees every
// exception of the process before any frame-based handler. When the faulting thread is inside
// guardedPluginCall and the exception is a processor fault, the handler redirects the thread to a
// landing function on a stack area just below guardedPluginCall's own frame, which jumps back into
// guardedPluginCall; the plug-in's frames are abandoned. Exceptions raised on purpose (C++
// exceptions, RaiseException) are left to the plug-in's own handlers.
#include <windows.h>

#include <float.h>

#include "effects/PluginGuard.h"

namespace tv {

namespace {

struct GuardFrame {
  void* jump[5];                               // __builtin_setjmp buffer
  EXCEPTION_REGISTRATION_RECORD* sehChain;     // the thread's frame-handler chain at entry
  DWORD landingStack;                          // where the landing function runs
  GuardFrame* outer;                           // a guarded call made from inside another one
};

DWORD guardSlot() {
  static const DWORD slot = TlsAlloc();
  return slot;
}

GuardFrame* activeFrame() { return static_cast<GuardFrame*>(TlsGetValue(guardSlot())); }

bool isProcessorFault(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_STACK_OVERFLOW:
      return true;
    default:
      return false;
  }
}

__attribute__((noreturn, noinline)) void landFromFault() {
  GuardFrame* frame = activeFrame();
  __builtin_longjmp(frame->jump, 1);
}

LONG CALLBACK onException(EXCEPTION_POINTERS* info) {
  GuardFrame* frame = activeFrame();
  if (!frame || !isProcessorFault(info->ExceptionRecord->ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
  CONTEXT* c = info->ContextRecord;
  c->Eip = reinterpret_cast<DWORD>(&landFromFault);
  // As if landFromFault had just been called: a return-address slot below a 16-byte boundary.
  c->Esp = frame->landingStack;
  c->EFlags &= ~0x400u;  // direction flag clear, as compiled code expects
  return EXCEPTION_CONTINUE_EXECUTION;
}

void installHandler() {
  static const PVOID handler = AddVectoredExceptionHandler(1, onException);
  (void)handler;
}

__attribute__((noinline)) PluginCallResult runGuarded(GuardFrame& frame, void (*fn)(void*), void* context) {
  // Room for the landing function between this frame and the abandoned ones.
  volatile char margin[2048];
  margin[0] = 0;
  frame.landingStack = (reinterpret_cast<DWORD>(&margin[1536]) & ~DWORD{15}) - 4;
  if (__builtin_setjmp(frame.jump)) return PluginCallResult::Faulted;
  fn(context);
  return PluginCallResult::Done;
}

}  // namespace

PluginCallResult guardedPluginCall(void (*fn)(void*), void* context) {
  installHandler();
  NT_TIB* tib = reinterpret_cast<NT_TIB*>(NtCurrentTeb());
  GuardFrame frame{};
  frame.sehChain = tib->ExceptionList;
  frame.outer = activeFrame();
  TlsSetValue(guardSlot(), &frame);
  const PluginCallResult result = runGuarded(frame, fn, context);
  if (result == PluginCallResult::Faulted) {
    // The abandoned frames may have registered frame handlers and changed the FPU's modes.
    tib->ExceptionList = frame.sehChain;
    _fpreset();
  }
  TlsSetValue(guardSlot(), frame.outer);
  return result;
}

}  // namespace tv
