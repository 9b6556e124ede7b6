#pragma once
// What the preview of a text-extraction rule marks in its sample: the part before the
// rule's result, the result as it stands in the sample, and the rest.

#include <QString>

namespace previewformat {

struct Cut {
    QString before;
    QString middle; // the part marked in red
    QString after;
    bool operator==(const Cut&) const = default;
};

// The sample cut at the first occurrence of the result. A result that the sample does not
// hold marks nothing: the whole sample is before, so no character is drawn twice.
Cut cut(const QString& sample, const QString& result);

// The ruler's labels after the first mark "1": 5, 10, ... as many as fit in width pixels
// with a character width of charWidth (none for a width of 40 or less).
int rulerMarks(int width, int charWidth);

} // namespace previewformat
