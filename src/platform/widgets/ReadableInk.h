#pragma once
// Text drawn in a colour a user or a project chose stays readable: the colour keeps its hue
// and is darkened (on a light background) or lightened (on a dark one) just enough for the
// text to stand against the background at the contrast ratio that makes ordinary text
// legible (4.5:1, relative luminance as the web's accessibility guidelines measure it). The
// colour stored in the project is not changed; only the ink drawn with it.

#include <QColor>

namespace plat {

constexpr double kReadableContrast = 4.5;

// The relative luminance of an sRGB colour, 0 for black to 1 for white.
double relativeLuminance(const QColor& c);
// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);
// `ink` itself when it is readable on `background`, else the nearest colour of its hue that
// is (or black or white, whichever stands further from the background, when none is).
QColor readableInk(const QColor& ink, const QColor& background, double ratio = kReadableContrast);

} // namespace plat
