// The "Edit Audio Tags" dialog over a document's tag list.
#pragma once
#include <windows.h>

#include "formats/Tags.h"

namespace tv {

// Shows the dialog; true when OK changed a value (the document is then modified).
bool ShowTagDialog(TagList& tags, HWND owner);

}  // namespace tv
