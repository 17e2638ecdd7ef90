// The names of the pictograms the toolbars, the transport panel and the document windows show; the
// command table names each toolbar button's picture, and ui/win32/Pictograms draws them.
#pragma once

namespace tv {

enum class Pictogram {
  None,
  // document window buttons
  ZoomOut, ZoomIn, ZoomSelection, ZoomAll, VerticalZoom, LayoutPlusMinus, LayoutLeftRight, LayoutDual,
  // main toolbar
  New, Open, Save, SaveAs, Close, Cut, Copy, Paste, PasteMix, Delete, Undo, Redo, SelectAll, Trim,
  Record, Play, Pause, Stop, GoStart, Rewind, Forward, GoEnd, Bookmark, Region, Options, Help, Mail,
  Cd, Batch, Spectrum, Speech, Properties,
  // effects
  Amplify, Normalize, FadeIn, FadeOut, Envelope, Silence, Reverse, Echo, Reverb, Equalizer, Filter,
  Compressor, NoiseGate, NoiseReduction, Speed, Pitch, Convert, Chorus, Flanger, Phaser, Distortion,
  Plugin, Split, Generic,
};

}  // namespace tv
