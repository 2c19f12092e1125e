#pragma once
// Lengths in RTF are twips (1/1440 inch); a QTextDocument lays out in
// pixels at 96 per inch, so one pixel is 15 twips. Font sizes stay in points.

#include <cmath>

namespace merlow::richtext {

constexpr double kTwipsPerPixel = 15.0;
// RTF's default tab width (deftab) when a document names none.
constexpr int kRtfDefaultTabTwips = 720;

inline double TwipsToPixels(int twips) { return twips / kTwipsPerPixel; }
inline int PixelsToTwips(double pixels) { return static_cast<int>(std::lround(pixels * kTwipsPerPixel)); }

} // namespace merlow::richtext
