/*
 * Shows the option dialog for the format chosen on save and writes the user's choices to the
 * settings store. Each encoder dialog is an EncoderDialog subclass that run() connects to a
 * FormDialog. fill() fills the controls when the dialog opens, the Defaults button calls
 * defaults(), and OK calls accept(). Settings are stored only from accept(), so Cancel or a
 * refused field leaves them unchanged. ShowSaveOptions picks the dialog from the extension's
 * SaveOptionsKind. Ogg and FLAC dialogs show the document's channels (and FLAC its rate) in place
 * of the stored values.
 */
#include "formats/win32/EncoderDialogs.h"

#include "core/win32/DialogValues.h"
#include "core/win32/FormDialog.h"
#include "core/win32/WideText.h"
#include "formats/EncoderDialogs.h"
#include "formats/Playlist.h"
#include "formats/RawFormat.h"
#include "formats/WavFormatStore.h"
#include "formats/win32/EncoderDialogIds.h"
#include "formats/win32/RawFormatDialog.h"
#include "formats/win32/WavFormatChooser.h"

namespace tv {

namespace {

// One dialog: fills its controls, restores the defaults, and on OK reads them back and stores
// them, or says which field the model refused (the dialog then stays open).
class EncoderDialog {
 public:
  virtual ~EncoderDialog() = default;
  virtual void fill(HWND dialog) = 0;
  // Does nothing unless overridden. AmrDialog keeps this, so a defaults command sent to it leaves
  // the controls as they are.
  virtual void defaults(HWND dialog) {}
  // Returns nullopt once the values are stored. A FieldRefusal names the control whose value the
  // model rejected, and nothing is stored.
  virtual std::optional<FieldRefusal> accept(HWND dialog) = 0;
};

// Clears the combo box and adds the items in order, so index i is items[i]; then selects
// `selected`. Passing -1 leaves nothing selected, which FlacDialog relies on.
void setList(HWND dialog, int item, const std::vector<std::string>& items, int selected) {
  SendDlgItemMessageW(dialog, item, CB_RESETCONTENT, 0, 0);
  for (const std::string& s : items)
    SendDlgItemMessageW(dialog, item, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(s).c_str()));
  SendDlgItemMessageW(dialog, item, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}
// CB_GETCURSEL gives CB_ERR (-1) when nothing is selected; that value goes into the dialog state
// as it is.
int selection(HWND dialog, int item) { return static_cast<int>(SendDlgItemMessageW(dialog, item, CB_GETCURSEL, 0, 0)); }
void setCheck(HWND dialog, int item, bool on) { CheckDlgButton(dialog, item, on ? BST_CHECKED : BST_UNCHECKED); }
bool checked(HWND dialog, int item) { return IsDlgButtonChecked(dialog, item) == BST_CHECKED; }
std::string text(HWND dialog, int item) { return windowText(GetDlgItem(dialog, item)); }

// True only when the dialog closes with IDOK. The command handler claims only the Defaults button
// and returns false for every other id.
bool run(const wchar_t* resource, EncoderDialog& d, HWND owner) {
  FormDialog form;
  form.init = [&d](HWND dialog) { d.fill(dialog); };
  form.command = [&d](HWND dialog, int id, int) {
    if (id != IDC_ENC_DEFAULTS) return false;
    d.defaults(dialog);
    return true;
  };
  form.accept = [&d](HWND dialog) { return d.accept(dialog); };
  return runFormDialog(owner, resource, form) == IDOK;
}

class Mp3Dialog final : public EncoderDialog {
 public:
  // Reads the stored MP3 settings each time fill runs, so reopening shows what was last stored.
  explicit Mp3Dialog(ISettings& s) : settings_(s) {}
  void fill(HWND dialog) override { show(dialog, mp3DialogStateFor(LoadMp3Settings(settings_))); }
  // Shows default-constructed settings without storing them; they are saved only if OK follows.
  void defaults(HWND dialog) override { show(dialog, mp3DialogStateFor(Mp3Settings{})); }
  // The MP3 state is never refused: each control's value is mapped and stored.
  std::optional<FieldRefusal> accept(HWND dialog) override {
    Mp3DialogState st;
    st.constantBitRate = checked(dialog, IDC_MP3_CBR);
    st.cbrIndex = selection(dialog, IDC_MP3_CBR_RATE);
    st.vbrMinIndex = selection(dialog, IDC_MP3_VBR_MIN);
    st.vbrMaxIndex = selection(dialog, IDC_MP3_VBR_MAX);
    st.highQuality = checked(dialog, IDC_MP3_HIGH_QUALITY);
    st.qualityIndex = selection(dialog, IDC_MP3_VBR_QUALITY);
    st.errorProtection = checked(dialog, IDC_MP3_ERROR_PROTECTION);
    st.channelModeIndex = selection(dialog, IDC_MP3_CHANNEL_MODE);
    StoreMp3Settings(settings_, mp3SettingsFrom(st));
    return std::nullopt;
  }

 private:
  static void show(HWND dialog, const Mp3DialogState& st) {
    // Selects exactly one of the two adjacent radio ids, CBR or VBR.
    CheckRadioButton(dialog, IDC_MP3_CBR, IDC_MP3_VBR, st.constantBitRate ? IDC_MP3_CBR : IDC_MP3_VBR);
    // The constant, minimum and maximum rate lists all use mp3BitRateList, so the three indices
    // point into the same table.
    setList(dialog, IDC_MP3_CBR_RATE, mp3BitRateList(), st.cbrIndex);
    setList(dialog, IDC_MP3_VBR_MIN, mp3BitRateList(), st.vbrMinIndex);
    setList(dialog, IDC_MP3_VBR_MAX, mp3BitRateList(), st.vbrMaxIndex);
    setCheck(dialog, IDC_MP3_HIGH_QUALITY, st.highQuality);
    setList(dialog, IDC_MP3_VBR_QUALITY, mp3QualityList(), st.qualityIndex);
    setCheck(dialog, IDC_MP3_ERROR_PROTECTION, st.errorProtection);
    setList(dialog, IDC_MP3_CHANNEL_MODE, mp3ChannelModeList(), st.channelModeIndex);
  }
  ISettings& settings_;
};

class OggDialog final : public EncoderDialog {
 public:
  // `shown` already carries the document's channel count (see ShowOggEncodeDialog), so fill shows
  // that count rather than the stored one.
  OggDialog(ISettings& s, const OggSettings& shown) : settings_(s), shown_(shown) {}
  void fill(HWND dialog) override { show(dialog, oggDialogStateFor(shown_)); }
  // Uses oggDefaultState rather than a default-constructed OggSettings.
  void defaults(HWND dialog) override { show(dialog, oggDefaultState()); }
  std::optional<FieldRefusal> accept(HWND dialog) override {
    OggDialogState st;
    // Only the quality-mode radio is read; unchecked means bit-rate range mode.
    st.qualityMode = checked(dialog, IDC_OGG_QUALITY_MODE);
    st.qualityIndex = selection(dialog, IDC_OGG_QUALITY);
    st.minIndex = selection(dialog, IDC_OGG_MIN);
    st.maxIndex = selection(dialog, IDC_OGG_MAX);
    st.channelIndex = selection(dialog, IDC_OGG_CHANNELS);
    st.stripComments = checked(dialog, IDC_OGG_STRIP);
    StoreOggSettings(settings_, oggSettingsFrom(st));
    return std::nullopt;
  }

 private:
  static void show(HWND dialog, const OggDialogState& st) {
    CheckRadioButton(dialog, IDC_OGG_QUALITY_MODE, IDC_OGG_RANGE_MODE,
                     st.qualityMode ? IDC_OGG_QUALITY_MODE : IDC_OGG_RANGE_MODE);
    setList(dialog, IDC_OGG_QUALITY, oggQualityList(), st.qualityIndex);
    setList(dialog, IDC_OGG_MIN, oggBitRateList(), st.minIndex);
    setList(dialog, IDC_OGG_MAX, oggBitRateList(), st.maxIndex);
    setList(dialog, IDC_OGG_CHANNELS, channelList(), st.channelIndex);
    setCheck(dialog, IDC_OGG_STRIP, st.stripComments);
  }
  ISettings& settings_;
  OggSettings shown_;
};

class FlacDialog final : public EncoderDialog {
 public:
  FlacDialog(ISettings& s, const FlacSettings& shown) : settings_(s), shown_(shown) {}
  void fill(HWND dialog) override { show(dialog, flacDialogStateFor(shown_)); }
  void defaults(HWND dialog) override { show(dialog, flacDialogStateFor(FlacSettings{})); }
  // flacSettingsFrom parses the typed rate text. Any failure is pinned on the rate field with
  // kRawRateMessage, and nothing is stored.
  std::optional<FieldRefusal> accept(HWND dialog) override {
    FlacDialogState st;
    st.compressionIndex = selection(dialog, IDC_FLAC_COMPRESSION);
    st.rateText = text(dialog, IDC_FLAC_RATE);
    st.channelIndex = selection(dialog, IDC_FLAC_CHANNELS);
    const std::optional<FlacSettings> s = flacSettingsFrom(st);
    if (!s) return FieldRefusal{IDC_FLAC_RATE, kRawRateMessage};
    StoreFlacSettings(settings_, *s);
    return std::nullopt;
  }

 private:
  static void show(HWND dialog, const FlacDialogState& st) {
    setList(dialog, IDC_FLAC_COMPRESSION, flacCompressionList(), st.compressionIndex);
    // The list is refilled with no selection first, and the text is written after it, because
    // clearing the selection would also blank the edit text. This lets a rate that is not in the
    // list still show.
    setList(dialog, IDC_FLAC_RATE, flacRateList(), -1);
    SetDlgItemTextW(dialog, IDC_FLAC_RATE, wide(st.rateText).c_str());
    setList(dialog, IDC_FLAC_CHANNELS, channelList(), st.channelIndex);
  }
  ISettings& settings_;
  FlacSettings shown_;
};

class AacDialog final : public EncoderDialog {
 public:
  explicit AacDialog(ISettings& s) : settings_(s) {}
  // Like the MP3 dialog, starts from the stored AAC settings, not from the document.
  void fill(HWND dialog) override { show(dialog, aacDialogStateFor(LoadAacSettings(settings_))); }
  void defaults(HWND dialog) override { show(dialog, aacDialogStateFor(AacSettings{})); }
  std::optional<FieldRefusal> accept(HWND dialog) override {
    AacDialogState st;
    st.averageBitRate = checked(dialog, IDC_AAC_ABR);
    st.bitRateText = text(dialog, IDC_AAC_BITRATE);
    st.qualityText = text(dialog, IDC_AAC_QUALITY);
    st.forceMpeg2 = checked(dialog, IDC_AAC_MPEG2);
    st.disableTns = checked(dialog, IDC_AAC_NO_TNS);
    std::string reason;
    int field = 0;
    // aacSettingsFrom reports which input failed: field 0 maps to the bit-rate box and any other
    // value to the quality box, and the reason text is shown.
    const std::optional<AacSettings> s = aacSettingsFrom(st, &reason, &field);
    if (!s) return FieldRefusal{field == 0 ? IDC_AAC_BITRATE : IDC_AAC_QUALITY, reason};
    StoreAacSettings(settings_, *s);
    return std::nullopt;
  }

 private:
  static void show(HWND dialog, const AacDialogState& st) {
    setCheck(dialog, IDC_AAC_ABR, st.averageBitRate);
    SetDlgItemTextW(dialog, IDC_AAC_BITRATE, wide(st.bitRateText).c_str());
    SetDlgItemTextW(dialog, IDC_AAC_QUALITY, wide(st.qualityText).c_str());
    setCheck(dialog, IDC_AAC_MPEG2, st.forceMpeg2);
    setCheck(dialog, IDC_AAC_NO_TNS, st.disableTns);
  }
  ISettings& settings_;
};

class AmrDialog final : public EncoderDialog {
 public:
  explicit AmrDialog(ISettings& s) : settings_(s) {}
  // Always starts at kAmrDialogInitialIndex, whatever mode was stored before.
  void fill(HWND dialog) override { setList(dialog, IDC_AMR_MODE, amrModeList(), kAmrDialogInitialIndex); }
  std::optional<FieldRefusal> accept(HWND dialog) override {
    // The selected index, -1 when none, goes straight to amrSettingsFrom, and the result is always
    // stored.
    StoreAmrSettings(settings_, amrSettingsFrom(selection(dialog, IDC_AMR_MODE)));
    return std::nullopt;
  }

 private:
  ISettings& settings_;
};

}  // namespace

bool ShowMp3EncodeDialog(ISettings& settings, HWND owner) {
  Mp3Dialog d(settings);
  return run(L"LMp3EncodeDlg", d, owner);
}

// The document's channel count overrides the stored one before the dialog shows it; it is saved
// only if the user presses OK.
bool ShowOggEncodeDialog(ISettings& settings, int documentChannels, HWND owner) {
  OggSettings shown = LoadOggSettings(settings);
  shown.channels = documentChannels;
  OggDialog d(settings, shown);
  return run(L"OggEncodeDlg", d, owner);
}

// Shows the document's rate and channels in place of the stored ones; OK stores whatever the
// controls hold then.
bool ShowFlacEncodeDialog(ISettings& settings, int32_t documentRate, int documentChannels, HWND owner) {
  FlacSettings shown = LoadFlacSettings(settings);
  shown.sampleRate = documentRate;
  shown.channels = documentChannels;
  FlacDialog d(settings, shown);
  return run(L"FlacEncodeDlg", d, owner);
}

bool ShowAacEncodeDialog(ISettings& settings, HWND owner) {
  AacDialog d(settings);
  return run(L"LAACEncodeDlg", d, owner);
}

bool ShowAmrEncodeDialog(ISettings& settings, HWND owner) {
  AmrDialog d(settings);
  return run(L"LAMREncodeDlg", d, owner);
}

// Title depends on the extension, and the root URL box is limited to kMaxSettingChars. OK stores
// only the URL. The MP3 button opens a nested MP3 dialog owned by this one; that dialog stores its
// own settings on its own OK, even if this dialog is cancelled afterwards.
bool ShowPlaylistEncodeDialog(ISettings& settings, const std::string& extension, HWND owner) {
  FormDialog form;
  form.init = [&](HWND dialog) {
    SetWindowTextW(dialog, wide(playlistDialogTitle(extension)).c_str());
    SendDlgItemMessageW(dialog, IDC_PLAYLIST_ROOT_URL, EM_LIMITTEXT, kMaxSettingChars, 0);
    SetDlgItemTextW(dialog, IDC_PLAYLIST_ROOT_URL, wide(loadRootUrl(settings)).c_str());
  };
  form.command = [&](HWND dialog, int id, int) {
    if (id != IDC_PLAYLIST_MP3) return false;
    ShowMp3EncodeDialog(settings, dialog);  // the playlist's MP3 is written with these
    return true;
  };
  form.accept = [&](HWND dialog) -> std::optional<FieldRefusal> {
    storeRootUrl(settings, text(dialog, IDC_PLAYLIST_ROOT_URL));
    return std::nullopt;
  };
  return runFormDialog(owner, L"LPlaylistEncodeDlg", form) == IDOK;
}

// Returns true when the format needs no options and false when it cannot be saved. Otherwise it
// returns whether the chosen dialog closed with OK.
bool ShowSaveOptions(const std::string& extension, int32_t documentRate, int documentChannels, HWND owner) {
  ISettings& settings = settingsStore();
  switch (saveOptionsKindFor(extension)) {
    case SaveOptionsKind::None: return true;
    case SaveOptionsKind::NotSaved: return false;
    case SaveOptionsKind::WavFormat: {
      // The format chooser starts from a format built from the document's rate and channels.
      WavFormat format = wavChooserStart(documentRate, documentChannels);
      return ChooseWavFormat(format, owner);
    }
    case SaveOptionsKind::Mp3: return ShowMp3EncodeDialog(settings, owner);
    case SaveOptionsKind::Ogg: return ShowOggEncodeDialog(settings, documentChannels, owner);
    case SaveOptionsKind::Flac: return ShowFlacEncodeDialog(settings, documentRate, documentChannels, owner);
    case SaveOptionsKind::Aac: return ShowAacEncodeDialog(settings, owner);
    case SaveOptionsKind::Amr: return ShowAmrEncodeDialog(settings, owner);
    case SaveOptionsKind::Vox: {
      // VOX starts from the stored settings as they are, whereas Raw below overrides them with the
      // document's rate and channels.
      RawSettings raw = LoadVoxSettings(settings);
      return ShowRawFormatDialog(settings, raw, kVoxAudioSection, owner);
    }
    case SaveOptionsKind::Raw: {
      RawSettings raw = overrideRawSettings(LoadRawAudioSettings(settings), -1, documentRate, documentChannels);
      return ShowRawFormatDialog(settings, raw, kRawAudioSection, owner);
    }
    // Podcast and playlist saves share the playlist dialog, with the title taken from the
    // extension.
    case SaveOptionsKind::Podcast:
    case SaveOptionsKind::Playlist: return ShowPlaylistEncodeDialog(settings, extension, owner);
  }
  // Reached only for a value outside the listed kinds.
  return false;
}

}  // namespace tv
