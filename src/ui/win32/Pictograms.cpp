#include "ui/win32/Pictograms.h"
#include "core/win32/Handles.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace tv {

namespace {

// Pens and brushes made for one drawing and deleted with it.
class Ink {
 public:
  Ink(HDC dc, const RECT& r, COLORREF ink, COLORREF accent)
      : dc_(dc), r_(r), ink_(ink), accent_(accent),
        unit_(std::min(r.right - r.left, r.bottom - r.top) / 16.0),
        thick_(std::max(1, static_cast<int>(std::lround(unit_ * 1.1)))) {
    savedPen_ = SelectObject(dc, GetStockObject(NULL_PEN));
    savedBrush_ = SelectObject(dc, GetStockObject(NULL_BRUSH));
  }
  ~Ink() {
    SelectObject(dc_, savedPen_);
    SelectObject(dc_, savedBrush_);
  }  // then made_ deletes what was drawn with
  Ink(const Ink&) = delete;
  Ink& operator=(const Ink&) = delete;

  POINT p(double x, double y) const {
    return {r_.left + static_cast<LONG>(std::lround(x * unit_)), r_.top + static_cast<LONG>(std::lround(y * unit_))};
  }
  COLORREF ink() const { return ink_; }
  COLORREF accent() const { return accent_; }

  void pen(COLORREF c, double width = 1.0) {
    made_.emplace_back(CreatePen(PS_SOLID, std::max(1, static_cast<int>(std::lround(thick_ * width))), c));
    SelectObject(dc_, made_.back().get());
  }
  void noPen() { SelectObject(dc_, GetStockObject(NULL_PEN)); }
  void brush(COLORREF c) {
    made_.emplace_back(CreateSolidBrush(c));
    SelectObject(dc_, made_.back().get());
  }
  void noBrush() { SelectObject(dc_, GetStockObject(NULL_BRUSH)); }

  void line(std::initializer_list<double> xy) {
    std::vector<POINT> pts;
    for (auto it = xy.begin(); it != xy.end(); it += 2) pts.push_back(p(*it, *(it + 1)));
    Polyline(dc_, pts.data(), static_cast<int>(pts.size()));
  }
  void poly(std::initializer_list<double> xy) {
    std::vector<POINT> pts;
    for (auto it = xy.begin(); it != xy.end(); it += 2) pts.push_back(p(*it, *(it + 1)));
    Polygon(dc_, pts.data(), static_cast<int>(pts.size()));
  }
  void rect(double x0, double y0, double x1, double y1) {
    POINT a = p(x0, y0), b = p(x1, y1);
    Rectangle(dc_, a.x, a.y, b.x, b.y);
  }
  void ellipse(double x0, double y0, double x1, double y1) {
    POINT a = p(x0, y0), b = p(x1, y1);
    Ellipse(dc_, a.x, a.y, b.x, b.y);
  }
  // An arc of a circle (centre, radius) from angle a0 to a1 in degrees, counter-clockwise, y up.
  void arc(double cx, double cy, double radius, double a0, double a1) {
    std::vector<POINT> pts;
    const int n = 16;
    for (int i = 0; i <= n; ++i) {
      const double a = (a0 + (a1 - a0) * i / n) * 3.14159265358979 / 180.0;
      pts.push_back(p(cx + radius * std::cos(a), cy - radius * std::sin(a)));
    }
    Polyline(dc_, pts.data(), static_cast<int>(pts.size()));
  }
  // A small waveform across [x0, x1] around y with amplitude a.
  void wave(double x0, double x1, double y, double a, int peaks = 4) {
    std::vector<POINT> pts;
    const int n = peaks * 2;
    for (int i = 0; i <= n; ++i) {
      const double x = x0 + (x1 - x0) * i / n;
      const double amp = (i == 0 || i == n) ? 0 : ((i % 2) ? a : -a) * (0.55 + 0.45 * std::sin(3.1416 * i / n));
      pts.push_back(p(x, y - amp));
    }
    Polyline(dc_, pts.data(), static_cast<int>(pts.size()));
  }

 private:
  HDC dc_;
  RECT r_;
  COLORREF ink_, accent_;
  double unit_;
  int thick_;
  HGDIOBJ savedPen_, savedBrush_;
  std::vector<GdiObject<HGDIOBJ>> made_;
};

void magnifier(Ink& k) {
  k.pen(k.ink(), 1.3);
  k.brush(RGB(255, 255, 255));
  k.ellipse(1.5, 1.5, 11.5, 11.5);
  k.pen(k.ink(), 2.4);
  k.line({10.2, 10.2, 14.5, 14.5});
}

void page(Ink& k, double x0, double y0, double x1, double y1) {
  k.pen(k.ink());
  k.brush(RGB(255, 255, 255));
  const double f = 3.5;
  k.poly({x0, y0, x1 - f, y0, x1, y0 + f, x1, y1, x0, y1});
  k.noBrush();
  k.line({x1 - f, y0, x1 - f, y0 + f, x1, y0 + f});
}

void curvedArrow(Ink& k, bool redo) {
  k.pen(k.accent(), 1.5);
  if (!redo) {
    k.arc(8.5, 9, 5, 150, -60);
    k.noPen();
    k.brush(k.accent());
    k.poly({0.8, 4.5, 6.5, 5.5, 2.5, 10.5});
  } else {
    k.arc(7.5, 9, 5, 30, 240);
    k.noPen();
    k.brush(k.accent());
    k.poly({15.2, 4.5, 9.5, 5.5, 13.5, 10.5});
  }
}

void triangle(Ink& k, double x0, double x1, bool right, double top = 3.5, double bottom = 12.5) {
  const double mid = (top + bottom) / 2;
  if (right) k.poly({x0, top, x1, mid, x0, bottom});
  else k.poly({x1, top, x0, mid, x1, bottom});
}

}  // namespace

void drawPictogram(HDC dc, const RECT& r, Pictogram which, COLORREF inkColour, COLORREF accentColour, bool enabled) {
  if (!enabled) {
    inkColour = GetSysColor(COLOR_GRAYTEXT);
    accentColour = inkColour;
  }
  Ink k(dc, r, inkColour, accentColour);
  const COLORREF red = enabled ? RGB(200, 30, 30) : inkColour;
  const COLORREF green = enabled ? RGB(20, 140, 60) : inkColour;
  switch (which) {
    case Pictogram::None:
      break;
    case Pictogram::ZoomOut:
    case Pictogram::ZoomIn:
      magnifier(k);
      k.pen(k.accent(), 1.5);
      k.line({4, 6.5, 9, 6.5});
      if (which == Pictogram::ZoomIn) k.line({6.5, 4, 6.5, 9});
      break;
    case Pictogram::ZoomSelection:
      magnifier(k);
      k.noPen();
      k.brush(k.accent());
      k.rect(4, 4.5, 9.2, 8.7);
      break;
    case Pictogram::ZoomAll:
      k.pen(k.ink());
      k.wave(3, 13, 8, 4, 4);
      k.pen(k.accent(), 1.2);
      k.line({0.5, 14, 15.5, 14});
      k.noPen();
      k.brush(k.accent());
      k.poly({0, 14, 3, 11.8, 3, 16});
      k.poly({16, 14, 13, 11.8, 13, 16});
      break;
    case Pictogram::VerticalZoom:
      k.pen(k.ink());
      k.wave(5, 15.5, 8, 6.5, 3);
      k.pen(k.accent(), 1.2);
      k.line({2.5, 1.5, 2.5, 14.5});
      k.noPen();
      k.brush(k.accent());
      k.poly({2.5, 0, 0.2, 3.5, 4.8, 3.5});
      k.poly({2.5, 16, 0.2, 12.5, 4.8, 12.5});
      break;
    case Pictogram::LayoutPlusMinus:
      k.pen(k.ink());
      k.wave(4.5, 15.5, 8, 6, 4);
      k.pen(k.accent(), 1.2);
      k.line({0.5, 3, 4, 3});
      k.line({2.25, 1.2, 2.25, 4.8});
      k.line({0.5, 13, 4, 13});
      break;
    case Pictogram::LayoutLeftRight:
      k.pen(k.ink(), 0.8);
      k.line({0.5, 8, 15.5, 8});
      k.pen(k.accent());
      k.poly({1, 8, 4, 2, 7, 6, 10, 1.5, 13, 5, 15, 8});
      k.pen(k.ink());
      k.line({1, 8, 3.5, 12, 6, 10, 9, 14.5, 12, 11, 15, 8});
      break;
    case Pictogram::LayoutDual:
      k.pen(k.accent());
      k.wave(0.5, 15.5, 4, 3, 4);
      k.pen(k.ink(), 0.8);
      k.line({0, 8, 16, 8});
      k.pen(k.ink());
      k.wave(0.5, 15.5, 12, 3, 4);
      break;
    case Pictogram::New:
      page(k, 3, 1, 13, 15);
      break;
    case Pictogram::Open:
      k.pen(k.ink());
      k.brush(enabled ? RGB(240, 200, 90) : RGB(230, 230, 230));
      k.poly({1, 3, 5.5, 3, 7, 4.5, 13, 4.5, 13, 13.5, 1, 13.5});
      k.brush(enabled ? RGB(250, 220, 120) : RGB(240, 240, 240));
      k.poly({3.5, 7, 15.5, 7, 13, 13.5, 1, 13.5});
      break;
    case Pictogram::Save:
    case Pictogram::SaveAs:
      k.pen(k.ink());
      k.brush(k.accent());
      k.poly({1.5, 1.5, 12.5, 1.5, 14.5, 3.5, 14.5, 14.5, 1.5, 14.5});
      k.brush(RGB(255, 255, 255));
      k.rect(4, 1.5, 11.5, 6);
      k.rect(3.5, 9, 12.5, 14.5);
      if (which == Pictogram::SaveAs) {
        k.pen(k.ink(), 0.8);
        k.line({5, 11, 11, 11});
        k.line({5, 13, 9, 13});
      }
      break;
    case Pictogram::Close:
    case Pictogram::Delete:
      k.pen(which == Pictogram::Delete ? red : k.ink(), 2.2);
      k.line({3, 3, 13, 13});
      k.line({13, 3, 3, 13});
      break;
    case Pictogram::Cut:
      k.pen(k.ink(), 1.2);
      k.line({4.5, 1, 10.5, 10.5});
      k.line({11.5, 1, 5.5, 10.5});
      k.pen(k.accent(), 1.3);
      k.ellipse(1, 10, 6, 15);
      k.ellipse(10, 10, 15, 15);
      break;
    case Pictogram::Copy:
      page(k, 1, 1, 10, 12);
      page(k, 6, 4.5, 15, 15.5);
      break;
    case Pictogram::Paste:
    case Pictogram::PasteMix:
      k.pen(k.ink());
      k.brush(enabled ? RGB(200, 150, 90) : RGB(230, 230, 230));
      k.rect(2, 2.5, 12, 15);
      k.brush(k.ink());
      k.rect(4.5, 1, 9.5, 4);
      page(k, 6.5, 6, 15, 15.5);
      if (which == Pictogram::PasteMix) {
        k.pen(k.accent(), 1.3);
        k.line({8.5, 11, 13, 11});
        k.line({10.75, 8.75, 10.75, 13.25});
      }
      break;
    case Pictogram::Undo:
      curvedArrow(k, false);
      break;
    case Pictogram::Redo:
      curvedArrow(k, true);
      break;
    case Pictogram::SelectAll:
      k.noPen();
      k.brush(k.accent());
      k.rect(1, 3, 15, 13);
      k.pen(RGB(255, 255, 255));
      k.wave(2, 14, 8, 4, 4);
      break;
    case Pictogram::Trim:
      k.pen(k.ink(), 0.8);
      k.wave(0.5, 15.5, 8, 5, 5);
      k.pen(k.accent(), 1.6);
      k.line({5, 2, 3.5, 2, 3.5, 14, 5, 14});
      k.line({11, 2, 12.5, 2, 12.5, 14, 11, 14});
      break;
    case Pictogram::Record:
      k.pen(red);
      k.brush(red);
      k.ellipse(3, 3, 13, 13);
      break;
    case Pictogram::Play:
      k.pen(green);
      k.brush(green);
      triangle(k, 4, 13, true, 2.5, 13.5);
      break;
    case Pictogram::Pause:
      k.noPen();
      k.brush(k.ink());
      k.rect(4, 3, 7, 13);
      k.rect(9, 3, 12, 13);
      break;
    case Pictogram::Stop:
      k.noPen();
      k.brush(k.ink());
      k.rect(3.5, 3.5, 12.5, 12.5);
      break;
    case Pictogram::GoStart:
      k.noPen();
      k.brush(k.ink());
      k.rect(2, 3.5, 4, 12.5);
      triangle(k, 4, 9, false);
      triangle(k, 9, 14, false);
      break;
    case Pictogram::Rewind:
      k.noPen();
      k.brush(k.ink());
      triangle(k, 1.5, 8, false);
      triangle(k, 8, 14.5, false);
      break;
    case Pictogram::Forward:
      k.noPen();
      k.brush(k.ink());
      triangle(k, 1.5, 8, true);
      triangle(k, 8, 14.5, true);
      break;
    case Pictogram::GoEnd:
      k.noPen();
      k.brush(k.ink());
      triangle(k, 2, 7, true);
      triangle(k, 7, 12, true);
      k.rect(12, 3.5, 14, 12.5);
      break;
    case Pictogram::Bookmark:
      k.pen(k.ink());
      k.brush(k.accent());
      k.poly({4, 1, 12, 1, 12, 15, 8, 11, 4, 15});
      break;
    case Pictogram::Region:
      k.noPen();
      k.brush(k.accent());
      k.rect(4, 2, 12, 14);
      k.pen(k.ink(), 1.4);
      k.line({4, 1, 4, 15});
      k.line({12, 1, 12, 15});
      break;
    case Pictogram::Options: {
      k.pen(k.ink(), 2.2);
      for (int i = 0; i < 8; ++i) {
        const double a = i * 3.14159265 / 4;
        k.line({8 + 4.5 * std::cos(a), 8 + 4.5 * std::sin(a), 8 + 7 * std::cos(a), 8 + 7 * std::sin(a)});
      }
      k.pen(k.ink(), 1.2);
      k.brush(k.accent());
      k.ellipse(3, 3, 13, 13);
      k.brush(RGB(255, 255, 255));
      k.ellipse(6, 6, 10, 10);
      break;
    }
    case Pictogram::Help: {
      k.noPen();
      k.brush(k.accent());
      k.ellipse(0.5, 0.5, 15.5, 15.5);
      const POINT a = k.p(0.5, 0.5), b = k.p(15.5, 15.5);
      RECT box = {a.x, a.y, b.x, b.y};
      UniqueFont font(CreateFontW(-(b.y - a.y) * 4 / 5, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, L"Tahoma"));
      SelectScope selected(dc, font.get());
      const int oldMode = SetBkMode(dc, TRANSPARENT);
      const COLORREF oldColour = SetTextColor(dc, RGB(255, 255, 255));
      DrawTextW(dc, L"?", 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SetTextColor(dc, oldColour);
      SetBkMode(dc, oldMode);
      break;
    }
    case Pictogram::Mail:
      k.pen(k.ink());
      k.brush(RGB(255, 255, 255));
      k.rect(1, 3.5, 15, 12.5);
      k.line({1, 3.5, 8, 9, 15, 3.5});
      break;
    case Pictogram::Cd:
      k.pen(k.ink());
      k.brush(enabled ? RGB(200, 210, 230) : RGB(230, 230, 230));
      k.ellipse(1, 1, 15, 15);
      k.brush(RGB(255, 255, 255));
      k.ellipse(6, 6, 10, 10);
      k.pen(k.accent());
      k.arc(8, 8, 5, 20, 80);
      break;
    case Pictogram::Batch:
      page(k, 1, 1, 10, 11);
      page(k, 3.5, 3, 12.5, 13);
      page(k, 6, 5, 15, 15);
      break;
    case Pictogram::Spectrum: {
      k.noPen();
      k.brush(k.accent());
      const double h[6] = {6, 11, 13, 9, 5, 3};
      for (int i = 0; i < 6; ++i) k.rect(1 + i * 2.5, 15 - h[i], 3 + i * 2.5, 15);
      break;
    }
    case Pictogram::Speech:
      k.pen(k.ink());
      k.brush(RGB(255, 255, 255));
      k.ellipse(1, 1.5, 15, 11);
      k.poly({4, 9.5, 3, 15, 8, 10.5});
      k.pen(k.accent());
      k.line({4.5, 6, 11.5, 6});
      break;
    case Pictogram::Properties:
      page(k, 2, 1, 14, 15);
      k.pen(k.accent());
      k.line({4.5, 6, 11.5, 6});
      k.line({4.5, 9, 11.5, 9});
      k.line({4.5, 12, 9, 12});
      break;
    case Pictogram::Amplify:
      k.pen(k.accent(), 1.2);
      k.line({0.5, 8, 2, 6.5, 3.5, 9.5, 5.5, 4.5, 7.5, 11.5, 9.5, 3, 11.5, 13, 13.5, 1, 15.5, 15});
      break;
    case Pictogram::Normalize:
      k.pen(k.ink(), 0.8);
      k.line({0, 2, 16, 2});
      k.line({0, 14, 16, 14});
      k.pen(k.accent(), 1.2);
      k.wave(0.5, 15.5, 8, 5.8, 5);
      break;
    case Pictogram::FadeIn:
    case Pictogram::FadeOut: {
      // Bars of a waveform whose height ramps up (or down), under the ramp's line.
      k.pen(k.accent(), 0.9);
      for (int i = 0; i < 7; ++i) {
        const double x = 1.5 + i * 2.1;
        const double f = (which == Pictogram::FadeIn ? i + 1 : 7 - i) / 7.0;
        const double a = 6.5 * f * ((i % 2) ? 0.7 : 1.0);
        k.line({x, 8 - a, x, 8 + a});
      }
      k.pen(k.ink(), 1.0);
      if (which == Pictogram::FadeIn) k.line({0.5, 8, 15.5, 1});
      else k.line({0.5, 1, 15.5, 8});
      break;
    }
    case Pictogram::Envelope:
      k.pen(k.ink(), 0.8);
      k.wave(0.5, 15.5, 10, 4, 5);
      k.pen(k.accent(), 1.4);
      k.line({0.5, 9, 4, 3, 10, 5, 15.5, 2});
      break;
    case Pictogram::Silence:
      k.pen(k.accent(), 1.6);
      k.line({0.5, 8, 15.5, 8});
      k.pen(k.ink(), 0.8);
      k.line({0.5, 4, 0.5, 12});
      k.line({15.5, 4, 15.5, 12});
      break;
    case Pictogram::Reverse:
      k.pen(k.ink(), 0.8);
      k.wave(3, 15.5, 10, 4, 4);
      k.pen(k.accent(), 1.4);
      k.line({15, 3, 2, 3});
      k.line({5, 0.5, 2, 3, 5, 5.5});
      break;
    case Pictogram::Echo:
    case Pictogram::Reverb: {
      k.noPen();
      k.brush(k.accent());
      const int n = which == Pictogram::Echo ? 4 : 7;
      for (int i = 0; i < n; ++i) {
        const double h = 6.5 * std::pow(0.7, i);
        const double x = 1 + i * (14.0 / n);
        k.rect(x, 8 - h, x + (which == Pictogram::Echo ? 2 : 1.2), 8 + h);
      }
      break;
    }
    case Pictogram::Equalizer:
      k.pen(k.ink(), 0.8);
      for (double x : {3.0, 8.0, 13.0}) k.line({x, 1, x, 15});
      k.noPen();
      k.brush(k.accent());
      k.rect(1.5, 9, 4.5, 11.5);
      k.rect(6.5, 3.5, 9.5, 6);
      k.rect(11.5, 7, 14.5, 9.5);
      break;
    case Pictogram::Filter:
      k.pen(k.ink(), 0.8);
      k.line({0.5, 15, 15.5, 15});
      k.pen(k.accent(), 1.5);
      k.line({0.5, 4, 7, 4, 9, 5, 11, 9, 12.5, 15});
      break;
    case Pictogram::Compressor:
      k.pen(k.ink(), 0.8);
      k.line({0.5, 15.5, 15.5, 0.5});
      k.pen(k.accent(), 1.5);
      k.line({0.5, 15.5, 8, 8, 15.5, 5.5});
      break;
    case Pictogram::NoiseGate:
      k.pen(k.accent(), 1.4);
      k.line({0.5, 8, 5, 8});
      k.wave(5, 11, 8, 6, 3);
      k.line({11, 8, 15.5, 8});
      k.pen(k.ink(), 1.2);
      k.line({5, 1, 5, 15});
      k.line({11, 1, 11, 15});
      break;
    case Pictogram::NoiseReduction: {
      k.noPen();
      k.brush(k.ink());
      const double d[10][2] = {{2, 3}, {5, 6}, {3, 11}, {7, 2}, {6, 13}, {9, 9}, {12, 4}, {13, 12}, {10, 14}, {14, 8}};
      for (const auto& q : d) k.rect(q[0], q[1], q[0] + 2, q[1] + 2);
      k.pen(red, 1.5);
      k.line({1, 15, 15, 1});
      break;
    }
    case Pictogram::Speed:
      k.pen(k.ink(), 1.2);
      k.arc(8, 9.5, 6.5, 0, 180);
      k.pen(k.accent(), 1.6);
      k.line({8, 9.5, 12, 4.5});
      k.noPen();
      k.brush(k.ink());
      k.ellipse(6.8, 8.3, 9.2, 10.7);
      break;
    case Pictogram::Pitch:
      k.noPen();
      k.brush(k.accent());
      k.ellipse(2, 10.5, 7.5, 14.5);
      k.pen(k.accent(), 1.3);
      k.line({7, 12.5, 7, 1.5, 13, 4});
      break;
    case Pictogram::Convert:
      k.pen(k.accent(), 1.4);
      k.line({1.5, 5, 13, 5});
      k.line({10.5, 2.5, 13, 5, 10.5, 7.5});
      k.pen(k.ink(), 1.4);
      k.line({14.5, 11, 3, 11});
      k.line({5.5, 8.5, 3, 11, 5.5, 13.5});
      break;
    case Pictogram::Chorus:
    case Pictogram::Flanger:
    case Pictogram::Phaser:
      k.pen(k.ink(), 1.1);
      k.wave(0.5, 15.5, which == Pictogram::Chorus ? 6 : 8, 4, which == Pictogram::Phaser ? 2 : 4);
      k.pen(k.accent(), 1.1);
      k.wave(which == Pictogram::Flanger ? 2 : 0.5, 15.5, which == Pictogram::Chorus ? 10 : 8, which == Pictogram::Phaser ? -4 : 4,
             which == Pictogram::Phaser ? 2 : 4);
      break;
    case Pictogram::Distortion:
      k.pen(k.accent(), 1.4);
      k.line({0.5, 8, 2, 3, 5, 3, 6.5, 13, 9.5, 13, 11, 3, 14, 3, 15.5, 8});
      break;
    case Pictogram::Plugin:
      k.pen(k.ink());
      k.brush(k.accent());
      k.rect(3, 6, 13, 13);
      k.noBrush();
      k.pen(k.ink(), 1.6);
      k.line({6, 1.5, 6, 6});
      k.line({10, 1.5, 10, 6});
      k.line({8, 13, 8, 15.5});
      break;
    case Pictogram::Split:
      k.pen(k.ink(), 0.8);
      k.wave(0.5, 15.5, 9, 4.5, 5);
      k.pen(k.accent(), 1.4);
      k.line({8, 1, 8, 15});
      k.noPen();
      k.brush(k.accent());
      k.poly({6, 1, 6, 5, 3, 3});
      k.poly({10, 1, 10, 5, 13, 3});
      break;
    case Pictogram::Generic:
      k.pen(k.accent(), 1.3);
      k.wave(0.5, 15.5, 8, 5.5, 3);
      break;
  }
}

}  // namespace tv
