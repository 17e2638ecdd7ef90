// A MAPI32.DLL for the tests: MAPISendMail writes what it was given — one line per call with the
// flags, the subject, each recipient (class, name, address) and each attachment (position, path,
// name) — to the file that TV_MAPI_LOG names, and refuses recipients whose name holds "refuse".
// It is put beside the test program only and chosen over the system's with WINEDLLOVERRIDES.
#include <windows.h>
#include <mapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" __declspec(dllexport) ULONG WINAPI MAPISendMail(LHANDLE session, ULONG_PTR uiParam, lpMapiMessage message,
                                                           FLAGS flags, ULONG reserved) {
  std::string line = "session=" + std::to_string(session) + " ui=" + std::to_string(uiParam) +
                     " flags=" + std::to_string(flags);
  line += " subject=[" + std::string(message->lpszSubject ? message->lpszSubject : "(null)") + "]";
  line += " body=[" + std::string(message->lpszNoteText ? message->lpszNoteText : "(null)") + "]";
  bool refuse = false;
  for (ULONG i = 0; i < message->nRecipCount; ++i) {
    const MapiRecipDesc& r = message->lpRecips[i];
    line += " to(" + std::to_string(r.ulRecipClass) + ")=[" + (r.lpszName ? r.lpszName : "") + "|" +
            (r.lpszAddress ? r.lpszAddress : "") + "]";
    if (r.lpszName && std::strstr(r.lpszName, "refuse")) refuse = true;
  }
  for (ULONG i = 0; i < message->nFileCount; ++i) {
    const MapiFileDesc& f = message->lpFiles[i];
    line += " file(" + std::to_string(static_cast<long>(f.nPosition)) + ")=[" +
            (f.lpszPathName ? f.lpszPathName : "") + "|" + (f.lpszFileName ? f.lpszFileName : "") + "]";
  }
  if (const char* path = std::getenv("TV_MAPI_LOG")) {
    if (FILE* log = std::fopen(path, "a")) {
      std::fprintf(log, "%s\n", line.c_str());
      std::fclose(log);
    }
  }
  return refuse ? MAPI_E_UNKNOWN_RECIPIENT : SUCCESS_SUCCESS;
}
