#include "platform/widgets/ReadableInk.h"

#include <cmath>

namespace plat {

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor mix(const QColor& from, const QColor& to, double t)
{
    auto channel = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
        channel(from.blue(), to.blue()));
}

} // namespace

double relativeLuminance(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF())
        + 0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableInk(const QColor& ink, const QColor& background, double ratio)
{
    const QColor base = QColor(ink.toRgb().rgb()); // drawn opaque
    if (contrastRatio(base, background) >= ratio)
        return base;
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    const QColor target
        = contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
    if (contrastRatio(target, background) < ratio)
        return target;
    // The least move towards the target that reaches the ratio (the contrast grows along
    // the way, so halving the interval finds it).
    double low = 0;
    double high = 1;
    for (int i = 0; i < 20; ++i) {
        const double t = (low + high) / 2;
        if (contrastRatio(mix(base, target, t), background) >= ratio)
            high = t;
        else
            low = t;
    }
    QColor out = mix(base, target, high);
    // Rounding to whole channels may fall just short: one more step towards the target.
    for (int i = 0; i < 8 && contrastRatio(out, background) < ratio; ++i)
        out = mix(out, target, 0.1);
    return out;
}

} // namespace plat
