/*
 * Offers the colours in a combo box whose rows carry the colour value as item data; text and
 * swatch are only for show. The constructor fills the box through addColour(), puts the custom
 * entry last and preselects fuchsia. The custom entry opens the colour picker, and the picked
 * value returns through setColour(), which adds a row if none holds it yet. After the dialog
 * closes, colour() reads the data of the current row.
 */
#include "rules/ui/TFormattRegolaDLG.h"

#include "platform/ui/Lang.h"
#include "platform/widgets/ColourBox.h"

#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString colourText(const char* id, const char* italian)
{
    return plat::Lang::tr(QString::fromLatin1(id), QString::fromUtf8(italian));
}

// The swatch of a colour; system colours shown as the style paints them.
QIcon swatch(plat::TColor c, const QPalette& pal)
{
    // A system colour carries no RGB of its own, so it is taken from the palette. Only window,
    // highlight and button face have their own case; the others, clGrayText and clInfoText among
    // them, show the text colour.
    QColor q;
    if ((c & plat::clSystemColor) == plat::clSystemColor)
        q = c == plat::clWindow      ? pal.base().color()
            : c == plat::clHighlight ? pal.highlight().color()
            : c == plat::clBtnFace   ? pal.button().color()
                                     : pal.text().color();
    else
        q = QColor::fromRgb(plat::ColorToRgb(c));
    QPixmap px(16, 12);
    px.fill(q);
    QPainter p(&px);
    p.setPen(Qt::gray);
    // A one-pixel pen draws one pixel past the given width and height, so 15 by 11 frames the full
    // 16 by 12 pixmap.
    p.drawRect(0, 0, 15, 11);
    return QIcon(px);
}

constexpr int kCustom = -1;

} // namespace

TFormattRegolaDLG::TFormattRegolaDLG(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormattRegolaDLG"));
    setWindowTitle(colourText("FRD_Caption", "Formattazione Regola"));
    resize(313, 129);
    Label1 = new QLabel(colourText("FRD_Label1", "Colore font regola"), this);
    ColorListBox1 = new QComboBox(this);
    ColorListBox1->setObjectName(QStringLiteral("ColorListBox1"));
    Label1->setBuddy(ColorListBox1);
    using namespace plat;
    for (TColor c : { clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray,
             clSilver, clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite, clMoneyGreen,
             clSkyBlue, clCream, clMedGray, clWindowText, clHighlight, clHighlightText, clWindow,
             clBtnFace, clBtnText, clGrayText, clInfoText }) {
        addColour(c, ColourBox::colourName(c));
    }
    ColorListBox1->addItem(colourText("FRD_Custom", "Personalizzato..."), kCustom);
    setColour(clFuchsia);
    // activated comes only from the user's choice, so the setCurrentIndex() calls in this class do
    // not open the picker.
    connect(ColorListBox1, &QComboBox::activated, this, &TFormattRegolaDLG::chooseCustom);

    Button1 = new QPushButton(colourText("FRD_Button1", "Applica"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(colourText("FRD_Button2", "Annulla"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ColorListBox1);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
}

void TFormattRegolaDLG::addColour(plat::TColor colour, const QString& name)
{
    // Keep the custom entry last.
    const int at = ColorListBox1->findData(kCustom);
    // While the constructor fills the box there is no custom entry and the row is appended. Later,
    // with 28 colours and the custom entry at row 28, a new colour takes row 28 and the custom
    // entry moves to 29.
    const int row = at < 0 ? ColorListBox1->count() : at;
    ColorListBox1->insertItem(row, swatch(colour, palette()), name, qlonglong(colour));
}

void TFormattRegolaDLG::setColour(plat::TColor colour)
{
    int i = ColorListBox1->findData(qlonglong(colour));
    if (i < 0) {
        addColour(colour, ColourBox::colourName(colour));
        i = ColorListBox1->findData(qlonglong(colour));
    }
    ColorListBox1->setCurrentIndex(i);
}

plat::TColor TFormattRegolaDLG::colour() const
{
    return plat::TColor(ColorListBox1->currentData().toLongLong());
}

void TFormattRegolaDLG::chooseCustom(int index)
{
    if (ColorListBox1->itemData(index).toLongLong() != kCustom)
        return;
    const QColor c = QColorDialog::getColor(Qt::white, this);
    if (!c.isValid()) {
        // The custom row holds no colour to return, so a cancelled picker leaves the box on row 0,
        // black.
        ColorListBox1->setCurrentIndex(0);
        return;
    }
    // TColor keeps red in the lowest byte: red 255, green 128, blue 0 gives 255 + 128 * 256 =
    // 33023, or 0x0080FF.
    setColour(plat::TColor(c.red() | (c.green() << 8) | (c.blue() << 16)));
}
