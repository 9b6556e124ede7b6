/*
 * Fills the combo box from a fixed table and keeps the colour itself, as an int, in each item's
 * data. Reading and selecting go through that data and not through the text, so the shown names
 * can change with the language. A colour outside the table gets an item of its own the first time
 * it is set, built by the same routine as the listed ones.
 */
#include "platform/widgets/ColourBox.h"

#include "platform/ui/Lang.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>

namespace {

// The listed colours with the name a user reads; the stored value stays the colour itself.
struct ListedColour {
    plat::TColor colour;
    const char* id;
    const char* italian;
};

// The order here is the order of the items, and the first entry is what a new box has selected.
constexpr ListedColour kColours[] = {
    { plat::clBlack, "COL_BLACK", "Nero" },
    { plat::clMaroon, "COL_MAROON", "Marrone" },
    { plat::clGreen, "COL_GREEN", "Verde" },
    { plat::clOlive, "COL_OLIVE", "Oliva" },
    { plat::clNavy, "COL_NAVY", "Blu marino" },
    { plat::clPurple, "COL_PURPLE", "Porpora" },
    { plat::clTeal, "COL_TEAL", "Verde acqua" },
    { plat::clGray, "COL_GRAY", "Grigio" },
    { plat::clSilver, "COL_SILVER", "Argento" },
    { plat::clRed, "COL_RED", "Rosso" },
    { plat::clLime, "COL_LIME", "Verde lime" },
    { plat::clYellow, "COL_YELLOW", "Giallo" },
    { plat::clBlue, "COL_BLUE", "Blu" },
    { plat::clFuchsia, "COL_FUCHSIA", "Fucsia" },
    { plat::clAqua, "COL_AQUA", "Azzurro" },
    { plat::clWhite, "COL_WHITE", "Bianco" },
    { plat::clMoneyGreen, "COL_MONEY_GREEN", "Verde menta" },
    { plat::clSkyBlue, "COL_SKY_BLUE", "Celeste" },
    { plat::clCream, "COL_CREAM", "Crema" },
    { plat::clMedGray, "COL_MED_GRAY", "Grigio medio" },
    { plat::clWindow, "COL_WINDOW", "Sfondo finestra" },
    { plat::clWindowText, "COL_WINDOW_TEXT", "Testo finestra" },
    { plat::clBtnFace, "COL_BTN_FACE", "Sfondo pulsante" },
    { plat::clBtnText, "COL_BTN_TEXT", "Testo pulsante" },
    { plat::clHighlight, "COL_HIGHLIGHT", "Selezione" },
    { plat::clHighlightText, "COL_HIGHLIGHT_TEXT", "Testo selezionato" },
    { plat::clInfoBk, "COL_INFO_BK", "Sfondo suggerimento" },
    { plat::clInfoText, "COL_INFO_TEXT", "Testo suggerimento" },
    { plat::clGrayText, "COL_GRAY_TEXT", "Testo disattivato" },
    { plat::clMenu, "COL_MENU", "Sfondo menu" },
    { plat::clMenuText, "COL_MENU_TEXT", "Testo menu" },
};

} // namespace

ColourBox::ColourBox(QWidget* parent)
    : QComboBox(parent)
{
    setIconSize(QSize(16, 12));
    for (const ListedColour& c : kColours)
        addColour(c.colour);
}

// Takes the first table entry equal to the colour; the table is short enough for a plain scan.
// Otherwise the name carries the colour as #RRGGBB, so a translation of the custom text must keep
// its %1.
QString ColourBox::colourName(plat::TColor colour)
{
    for (const ListedColour& c : kColours)
        if (c.colour == colour)
            return plat::Lang::tr(QString::fromLatin1(c.id), QString::fromUtf8(c.italian));
    // Any other colour by its red, green and blue, as a user picks it elsewhere.
    const QString rgb = QColor::fromRgba(plat::ColorToRgb(colour)).name().toUpper();
    return plat::Lang::tr(QStringLiteral("COL_CUSTOM"), QStringLiteral("Personalizzato %1"))
        .arg(rgb);
}

void ColourBox::addColour(plat::TColor colour)
{
    QPixmap swatch(16, 12);
    swatch.fill(QColor::fromRgba(plat::ColorToRgb(colour)));
    QPainter p(&swatch);
    p.setPen(Qt::darkGray);
    // A one-pixel outline reaches 15 and 11, the last column and row of the 16 by 12 swatch.
    p.drawRect(0, 0, 15, 11);
    // Painting must end before the pixmap is copied into the icon.
    p.end();
    addItem(QIcon(swatch), colourName(colour), int(colour));
}

plat::TColor ColourBox::colour() const
{
    // With no current item the data is empty and reads as 0.
    return plat::TColor(currentData().toInt());
}

void ColourBox::setColour(plat::TColor colour)
{
    // The int cast must match the one addColour stores, or the search misses. A custom colour set
    // twice is found the second time and not added again.
    int i = findData(int(colour));
    if (i < 0) {
        addColour(colour);
        i = count() - 1;
    }
    setCurrentIndex(i);
}
