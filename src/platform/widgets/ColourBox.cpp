#include "platform/widgets/ColourBox.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr plat::TColor kColours[] = {
    plat::clBlack,
    plat::clMaroon,
    plat::clGreen,
    plat::clOlive,
    plat::clNavy,
    plat::clPurple,
    plat::clTeal,
    plat::clGray,
    plat::clSilver,
    plat::clRed,
    plat::clLime,
    plat::clYellow,
    plat::clBlue,
    plat::clFuchsia,
    plat::clAqua,
    plat::clWhite,
    plat::clMoneyGreen,
    plat::clSkyBlue,
    plat::clCream,
    plat::clMedGray,
    plat::clWindow,
    plat::clWindowText,
    plat::clBtnFace,
    plat::clBtnText,
    plat::clHighlight,
    plat::clHighlightText,
    plat::clInfoBk,
    plat::clInfoText,
    plat::clGrayText,
    plat::clMenu,
    plat::clMenuText,
};

} // namespace

ColourBox::ColourBox(QWidget* parent)
    : QComboBox(parent)
{
    setIconSize(QSize(16, 12));
    for (plat::TColor c : kColours)
        addColour(c);
}

void ColourBox::addColour(plat::TColor colour)
{
    QPixmap swatch(16, 12);
    swatch.fill(QColor::fromRgba(plat::ColorToRgb(colour)));
    QPainter p(&swatch);
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, 15, 11);
    p.end();
    addItem(QIcon(swatch), plat::ColorToString(colour), int(colour));
}

plat::TColor ColourBox::colour() const
{
    return plat::TColor(currentData().toInt());
}

void ColourBox::setColour(plat::TColor colour)
{
    int i = findData(int(colour));
    if (i < 0) {
        addColour(colour);
        i = count() - 1;
    }
    setCurrentIndex(i);
}
