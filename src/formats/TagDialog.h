// The logic of the "Edit Audio Tags" dialog ("LAudioTagDataEditor"): the fields it shows for a tag
// list, the values it refuses, and what OK stores. The window itself is in formats/win32.
#pragma once
#include <optional>
#include <string>

#include "formats/Tags.h"

namespace tv {

struct TagDialogFields {
  std::string title, artist, album, track, copyright, comment;
  std::string genre;  // as shown or typed in the genre box
};

// The fields for `tags`: the genre is the list's name equal to "GENRE" (without regard to case), or
// the first one ("Blues") when none is.
TagDialogFields tagDialogFieldsFor(const TagList& tags);

struct TagDialogRefusal {
  int item;  // TagDialogIds.h
  std::string reason;
};
// A track number that is not a number from 0 to 255, or a genre that is not a name of the list.
std::optional<TagDialogRefusal> checkTagDialog(const TagDialogFields& fields);

// OK: stores all seven fields (the genre as the list's name, values cut to the tag length); true
// when any value changed, so that the document is marked modified.
bool applyTagDialog(const TagDialogFields& fields, TagList& tags);

}  // namespace tv
