/*
 * Wraps the waveform-audio mixer API for one recording device. open finds the device's wave-input
 * destination line and lists its source lines. selectLine sets the destination's multiplexer or
 * mixer control so that one source is recorded. setVolume and volume convert between percent and a
 * line's volume control range. The open handle, the destination and the source lines are shared by
 * all methods, with names_ kept index-aligned with lines_. An index outside the lines, or no open
 * mixer, gives false or the fallback.
 */
#include "audio/win32/RecordMixer.h"

#include "core/win32/WideText.h"

#ifndef DRVM_MAPPER_PREFERRED_GET
// The driver message that asks the wave mapper for its preferred device, defined here only when
// the headers lack it.
#define DRVM_MAPPER_PREFERRED_GET (0x2000 + 21)
#endif

namespace tv {

void RecordMixer::close() {
  if (mixer_) mixerClose(mixer_);
  mixer_ = nullptr;
  lines_.clear();
  names_.clear();
}

// Device n opens id n - 1. Device 0 or less asks the wave mapper for its preferred input, and id 0
// is used if that query fails.
void RecordMixer::open(int32_t device) {
  close();
  UINT id = device > 0 ? static_cast<UINT>(device - 1) : 0;
  if (device <= 0) {
    // The preferred input device, as the wave mapper knows it.
    DWORD preferred = 0, flags = 0;
    if (waveInMessage(reinterpret_cast<HWAVEIN>(static_cast<UINT_PTR>(WAVE_MAPPER)), DRVM_MAPPER_PREFERRED_GET,
                      reinterpret_cast<DWORD_PTR>(&preferred), reinterpret_cast<DWORD_PTR>(&flags)) == MMSYSERR_NOERROR)
      id = preferred;
  }
  HMIXER m = nullptr;
  // If the mixer cannot be opened, the handle stays null and the line list stays empty.
  if (mixerOpen(&m, id, 0, 0, MIXER_OBJECTF_WAVEIN) != MMSYSERR_NOERROR) return;
  mixer_ = m;
  destination_ = {};
  destination_.cbStruct = sizeof destination_;
  destination_.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
  if (mixerGetLineInfoW(reinterpret_cast<HMIXEROBJ>(mixer_), &destination_, MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR)
    return;
  for (DWORD i = 0; i < destination_.cConnections; ++i) {
    MIXERLINEW line = {};
    line.cbStruct = sizeof line;
    line.dwDestination = destination_.dwDestination;
    line.dwSource = i;
    // Sources that cannot be queried are skipped, so a line index need not equal its source
    // number.
    if (mixerGetLineInfoW(reinterpret_cast<HMIXEROBJ>(mixer_), &line, MIXER_GETLINEINFOF_SOURCE) != MMSYSERR_NOERROR) continue;
    lines_.push_back(line);
    names_.push_back(narrow(line.szName, wcslen(line.szName)));
  }
}

// Tries a MUX control on the destination first, then a MIXER control. The first one found with
// list items gets one boolean per item, true only for the item whose dwParam1 is the chosen line's
// ID. Returns false when neither control works.
bool RecordMixer::selectLine(int index) {
  if (!mixer_ || index < 0 || index >= static_cast<int>(lines_.size())) return false;
  for (DWORD type : {DWORD{MIXERCONTROL_CONTROLTYPE_MUX}, DWORD{MIXERCONTROL_CONTROLTYPE_MIXER}}) {
    MIXERCONTROLW control = {};
    control.cbStruct = sizeof control;
    MIXERLINECONTROLSW lc = {};
    lc.cbStruct = sizeof lc;
    lc.dwLineID = destination_.dwLineID;
    lc.dwControlType = type;
    lc.cControls = 1;
    lc.cbmxctrl = sizeof control;
    lc.pamxctrl = &control;
    if (mixerGetLineControlsW(reinterpret_cast<HMIXEROBJ>(mixer_), &lc, MIXER_GETLINECONTROLSF_ONEBYTYPE) != MMSYSERR_NOERROR)
      continue;
    const DWORD items = control.cMultipleItems;
    if (items == 0) continue;
    std::vector<MIXERCONTROLDETAILS_LISTTEXTW> texts(items);
    MIXERCONTROLDETAILS d = {};
    d.cbStruct = sizeof d;
    d.dwControlID = control.dwControlID;
    d.cChannels = 1;
    d.cMultipleItems = items;
    d.cbDetails = sizeof(MIXERCONTROLDETAILS_LISTTEXTW);
    d.paDetails = texts.data();
    if (mixerGetControlDetailsW(reinterpret_cast<HMIXEROBJ>(mixer_), &d, MIXER_GETCONTROLDETAILSF_LISTTEXT) != MMSYSERR_NOERROR)
      continue;
    std::vector<MIXERCONTROLDETAILS_BOOLEAN> values(items);
    for (DWORD i = 0; i < items; ++i) values[i].fValue = texts[i].dwParam1 == lines_[index].dwLineID;
    d.cbDetails = sizeof(MIXERCONTROLDETAILS_BOOLEAN);
    d.paDetails = values.data();
    return mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer_), &d, MIXER_SETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR;
  }
  return false;
}

bool RecordMixer::volumeControl(int index, MIXERCONTROLW& control) {
  if (!mixer_ || index < 0 || index >= static_cast<int>(lines_.size())) return false;
  control = {};
  control.cbStruct = sizeof control;
  MIXERLINECONTROLSW lc = {};
  lc.cbStruct = sizeof lc;
  lc.dwLineID = lines_[index].dwLineID;
  lc.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
  lc.cControls = 1;
  lc.cbmxctrl = sizeof control;
  lc.pamxctrl = &control;
  return mixerGetLineControlsW(reinterpret_cast<HMIXEROBJ>(mixer_), &lc, MIXER_GETLINECONTROLSF_ONEBYTYPE) == MMSYSERR_NOERROR;
}

bool RecordMixer::setVolume(int index, int32_t percent) {
  MIXERCONTROLW control;
  if (!volumeControl(index, control)) return false;
  // The percent is clamped to 0…100, then scaled into the control's bounds. Example: bounds
  // 0…65535 and 50 % give 32767.
  percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  MIXERCONTROLDETAILS_UNSIGNED value;
  const int64_t lo = control.Bounds.dwMinimum, hi = control.Bounds.dwMaximum;
  value.dwValue = static_cast<DWORD>(lo + (hi - lo) * percent / 100);
  MIXERCONTROLDETAILS d = {};
  d.cbStruct = sizeof d;
  d.dwControlID = control.dwControlID;
  d.cChannels = 1;  // the same volume on every channel
  d.cbDetails = sizeof value;
  d.paDetails = &value;
  return mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer_), &d, MIXER_SETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR;
}

int32_t RecordMixer::volume(int index, int32_t fallback) {
  MIXERCONTROLW control;
  if (!volumeControl(index, control)) return fallback;
  MIXERCONTROLDETAILS_UNSIGNED value = {};
  MIXERCONTROLDETAILS d = {};
  d.cbStruct = sizeof d;
  d.dwControlID = control.dwControlID;
  d.cChannels = 1;
  d.cbDetails = sizeof value;
  d.paDetails = &value;
  if (mixerGetControlDetailsW(reinterpret_cast<HMIXEROBJ>(mixer_), &d, MIXER_GETCONTROLDETAILSF_VALUE) != MMSYSERR_NOERROR)
    return fallback;
  const int64_t lo = control.Bounds.dwMinimum, hi = control.Bounds.dwMaximum;
  // Example: value 32767 in 0…65535 gives 49, because the division truncates. An empty range
  // returns the fallback.
  return hi > lo ? static_cast<int32_t>((int64_t{value.dwValue} - lo) * 100 / (hi - lo)) : fallback;
}

}  // namespace tv
