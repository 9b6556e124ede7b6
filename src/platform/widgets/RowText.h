#pragma once
// Texts of an owner-drawn list row, one after another on one baseline: a text that does not
// fit before the row's right edge is cut with "…" there (the list's hint shows it whole), and
// nothing more is drawn after it.

class QFont;
class QPainter;
class QString;

namespace rowtext {

// Draws text with font at x on baseline, cut to end by right. Returns the x after it, or
// right when it was cut or no room was left.
int draw(QPainter& p, const QFont& font, int x, int baseline, int right, const QString& text);

} // namespace rowtext
