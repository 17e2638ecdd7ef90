// Pictograms drawn with GDI at any size (toolbars, transport panel, document window buttons), so
// that they stay crisp at 96, 120 and more dots per inch instead of being stretched bitmaps.
#pragma once
#include <windows.h>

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

// Draws `which` into `r` (any size) in `ink`, with `accent` for the coloured parts.
void drawPictogram(HDC dc, const RECT& r, Pictogram which, COLORREF ink, COLORREF accent, bool enabled = true);

}  // namespace tv
