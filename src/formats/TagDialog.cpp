#include "formats/TagDialog.h"

#include "formats/TagDialogIds.h"

namespace tv {

TagDialogFields tagDialogFieldsFor(const TagList& tags) {
  TagDialogFields f;
  f.title = getTag(tags, kTagTitle);
  f.artist = getTag(tags, kTagArtist);
  f.album = getTag(tags, kTagAlbum);
  f.track = getTag(tags, kTagTrack);
  f.copyright = getTag(tags, kTagDate);
  f.comment = getTag(tags, kTagComment);
  // A stored genre that is a number ("17") or unknown gives -1 here, so the box shows "Blues".
  const int genre = genreNumber(getTag(tags, kTagGenre));
  f.genre = genreName(genre >= 0 ? genre : 0);
  return f;
}

std::optional<TagDialogRefusal> checkTagDialog(const TagDialogFields& fields) {
  if (auto problem = tagValueProblem(kTagTrack, fields.track)) return TagDialogRefusal{IDC_TAG_TRACK, *problem};
  // An empty genre is refused too, since genreNumber("") is -1; a number is refused although
  // tagValueProblem accepts one.
  if (genreNumber(fields.genre) < 0)
    return TagDialogRefusal{IDC_TAG_GENRE, "Le genre \"" + fields.genre + "\" ne fait pas partie de la liste des genres."};
  return std::nullopt;
}

bool applyTagDialog(const TagDialogFields& fields, TagList& tags) {
  // Compared after storing, so a value that setTag cuts back to the stored one counts as
  // unchanged, and an empty field added for a missing tag reads as unchanged as well.
  const TagList before = tags;
  setTag(tags, kTagTitle, fields.title);
  setTag(tags, kTagArtist, fields.artist);
  setTag(tags, kTagAlbum, fields.album);
  // A genre that is not a list name leaves the stored genre as it was.
  if (const char* genre = genreName(genreNumber(fields.genre))) setTag(tags, kTagGenre, genre);
  setTag(tags, kTagTrack, fields.track);
  setTag(tags, kTagDate, fields.copyright);
  setTag(tags, kTagComment, fields.comment);
  for (const char* name : kTagNames)
    if (getTag(before, name) != getTag(tags, name)) return true;
  return false;
}

}  // namespace tv
