#pragma once

#include <QPainter>

// The picture of a project or template that has no picture file beside it: a sheet with a
// folded corner and the lines of a form, in a rounded square.
void paintProjectPicture(QPainter* p, const QRect& square);
