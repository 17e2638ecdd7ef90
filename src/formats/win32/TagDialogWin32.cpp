#include "formats/win32/TagDialogWin32.h"

#include "core/win32/DialogValues.h"
#include "core/win32/FormDialog.h"
#include "core/win32/WideText.h"
#include "formats/TagDialog.h"
#include "formats/TagDialogIds.h"

namespace tv {

namespace {

constexpr int kEdits[] = {IDC_TAG_TITLE, IDC_TAG_ARTIST, IDC_TAG_ALBUM, IDC_TAG_TRACK, IDC_TAG_COPYRIGHT, IDC_TAG_COMMENT};

std::string itemText(HWND dialog, int item) { return windowText(GetDlgItem(dialog, item)); }
void setItemText(HWND dialog, int item, const std::string& text) { SetDlgItemTextW(dialog, item, wide(text).c_str()); }

}  // namespace

bool ShowTagDialog(TagList& tags, HWND owner) {
  bool changed = false;
  FormDialog form;
  form.init = [&](HWND dialog) {
    const TagDialogFields f = tagDialogFieldsFor(tags);
    for (int item : kEdits) SendDlgItemMessageW(dialog, item, EM_LIMITTEXT, kTagValueLimit, 0);
    setItemText(dialog, IDC_TAG_TITLE, f.title);
    setItemText(dialog, IDC_TAG_ARTIST, f.artist);
    setItemText(dialog, IDC_TAG_ALBUM, f.album);
    setItemText(dialog, IDC_TAG_TRACK, f.track);
    setItemText(dialog, IDC_TAG_COPYRIGHT, f.copyright);
    setItemText(dialog, IDC_TAG_COMMENT, f.comment);
    HWND genres = GetDlgItem(dialog, IDC_TAG_GENRE);
    for (int i = 0; i < kGenreCount; ++i) addComboRow(genres, genreName(i));
    SendMessageW(genres, CB_SETCURSEL, static_cast<WPARAM>(genreNumber(f.genre)), 0);
  };
  form.accept = [&](HWND dialog) -> std::optional<FieldRefusal> {
    TagDialogFields f;
    f.title = itemText(dialog, IDC_TAG_TITLE);
    f.artist = itemText(dialog, IDC_TAG_ARTIST);
    f.album = itemText(dialog, IDC_TAG_ALBUM);
    f.track = itemText(dialog, IDC_TAG_TRACK);
    f.copyright = itemText(dialog, IDC_TAG_COPYRIGHT);
    f.comment = itemText(dialog, IDC_TAG_COMMENT);
    f.genre = itemText(dialog, IDC_TAG_GENRE);
    if (const auto refusal = checkTagDialog(f)) return FieldRefusal{refusal->item, refusal->reason};
    changed = applyTagDialog(f, tags);
    return std::nullopt;
  };
  runFormDialog(owner, L"LAudioTagDataEditor", form);
  return changed;
}

}  // namespace tv
