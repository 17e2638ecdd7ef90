// The property frame of a media object (dialog "LPropertyFrame", titled "property Sheet"): each
// page class the object names, created in-process, shown under its tab. A page that reports a
// change enables "Appliquer"; "Appliquer" and OK hand every changed page's values to the object
// (IPropertyPage::Apply), Annuler closes without. The frame is our own rather than
// OleCreatePropertyFrame's because Wine's frame never applies a page: its OK and Apply leave the
// object as it was, and its site ignores a page's change.
#pragma once
#include <windows.h>
#include <ocidl.h>

#include <vector>

namespace tv {

enum class PropertyFrameEnd {
  Shown,    // closed by OK or Annuler
  NoPages,  // none of the pages could be created and shown
  Faulted,  // a page faulted inside a call: the frame closed, the pages are never called again
};

// Modal over `owner`. Every call into a page runs under the plug-in fault guard; a fault inside a
// page's own window procedure (a click on its controls) is outside any call of the frame's and is
// not caught.
PropertyFrameEnd runPropertyFrame(HWND owner, IUnknown* object, const std::vector<CLSID>& pages);

}  // namespace tv
