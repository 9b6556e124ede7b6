/*
 * Splits a sample around a rule's result and counts the labels that fit on its ruler.
 */
#include "rules/core/PreviewFormatCore.h"

namespace previewformat {

Cut cut(const QString& sample, const QString& result)
{
    Cut c;
    // indexOf finds an empty string at 0, so an empty result is ruled out first.
    const qsizetype at = result.isEmpty() ? -1 : sample.indexOf(result);
    if (at < 0) {
        c.before = sample;
        return c;
    }
    c.before = sample.left(at);
    c.middle = sample.mid(at, result.size());
    c.after = sample.mid(at + result.size());
    return c;
}

int rulerMarks(int width, int charWidth)
{
    if (charWidth <= 0 || width <= 40)
        return 0;
    // Width 240 with charWidth 8 gives 200 / 40 = 5 labels; a partial step is dropped.
    return (width - 40) / (5 * charWidth);
}

} // namespace previewformat
