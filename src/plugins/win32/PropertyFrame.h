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

// Modal over `owner`; false when none of `pages` could be created and shown.
bool runPropertyFrame(HWND owner, IUnknown* object, const std::vector<CLSID>& pages);

}  // namespace tv
