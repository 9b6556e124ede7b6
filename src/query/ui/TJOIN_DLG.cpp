/*
 * Offers four join types, each with a drawn picture and its own button, together with a connector
 * and a line colour. The input map sets the starting values and says which types are available. A
 * click on a type's button stores its index in JoinType and accepts at once, so the connector and
 * the colour have to be chosen before it. The caller then reads all three through answer.
 */
#include "query/ui/TJOIN_DLG.h"

#include "platform/rtl/Colors.h"
#include "platform/ui/LangText.h"
#include "platform/widgets/ColourBox.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

using plat::txt;

namespace {

QColor colourOf(plat::TColor c)
{
    return QColor::fromRgba(plat::ColorToRgb(c));
}

// Packs red into the lowest byte and blue into the third, the reverse of Qt's order, and drops
// alpha. Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
plat::TColor tcolorOf(const QColor& c)
{
    return plat::TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Two overlapping circles, the part of them the join keeps filled.
QPixmap joinPicture(int kind)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The circles span x from 2 to 30 and from 18 to 46, so they share a strip 12 pixels wide in
    // the middle, which is all that an inner join fills.
    const QRectF a(2, 10, 28, 28);
    const QRectF b(18, 10, 28, 28);
    QPainterPath left;
    left.addEllipse(a);
    QPainterPath right;
    right.addEllipse(b);
    QPainterPath kept;
    switch (kind) {
    case 0:
        kept = left;
        break;
    case 1:
        kept = left.intersected(right);
        break;
    case 2:
        kept = left.united(right);
        break;
    default:
        kept = right;
        break;
    }
    p.fillPath(kept, QColor(70, 130, 200));
    // The outlines come after the fill, which would otherwise cover part of them.
    p.setPen(QPen(Qt::black, 1.2));
    p.drawEllipse(a);
    p.drawEllipse(b);
    return pm;
}

} // namespace

TJOIN_DLG::TJOIN_DLG(const QVariantMap& in, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("JOIN_DLG"));
    setWindowTitle(txt("TJOIN_DLG_Caption", "Select Join Type"));
    // The order is fixed: the same index 0 to 3 picks the word, the picture, the button and the
    // "kind" value exchanged with the caller. Reordering one list alone would return the wrong
    // join.
    static const char* const kWords[]
        = { "LEFT JOIN", "INNER JOIN", "FULL OUTER JOIN", "RIGHT JOIN" };
    // Addresses of the members, so that the loop can fill Button1 to Button4 by index.
    QPushButton** buttons[] = { &Button1, &Button2, &Button3, &Button4 };
    auto* grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        Labels[i] = new QLabel(QString::fromLatin1(kWords[i]), this);
        QFont bold = Labels[i]->font();
        bold.setBold(true);
        Labels[i]->setFont(bold);
        Labels[i]->setAlignment(Qt::AlignCenter);
        Pictures[i] = new QLabel(this);
        Pictures[i]->setPixmap(joinPicture(i));
        Pictures[i]->setAlignment(Qt::AlignCenter);
        QPushButton* b = new QPushButton(txt("TJOIN_DLG_Seleziona", "Seleziona"), this);
        b->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        b->setProperty("tag", i);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { Button1Click(i); });
        *buttons[i] = b;
        grid->addWidget(Labels[i], 0, i);
        grid->addWidget(Pictures[i], 1, i);
        grid->addWidget(b, 2, i);
    }
    // Only what the origin runs can be chosen.
    Button3->setEnabled(in.value(QStringLiteral("fullOuter"), true).toBool());
    Button4->setEnabled(in.value(QStringLiteral("right"), true).toBool());
    // Only the full outer and right joins can be unavailable; the word and the picture are greyed
    // with their button. A flag absent from the input counts as available.
    for (int i = 2; i < 4; ++i)
        if (!(*buttons[i])->isEnabled()) {
            Labels[i]->setEnabled(false);
            Pictures[i]->setEnabled(false);
        }

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({ QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
        QStringLiteral("AND NOT"), QStringLiteral("OR NOT") });
    // A connector not in the list gives -1 and falls back to the first entry, AND; "AND NOT" gives
    // 3.
    const int op = ComboBox1->findText(in.value(QStringLiteral("op")).toString());
    ComboBox1->setCurrentIndex(op >= 0 ? op : 0);
    // Hidden unless the caller asks for it, yet answer returns its text in either case.
    ComboBox1->setVisible(in.value(QStringLiteral("connector")).toBool());

    ColorBox1 = new ColourBox(this);
    ColorBox1->setObjectName(QStringLiteral("ColorBox1"));
    ColorBox1->setColour(plat::TColor(in.value(QStringLiteral("color"), int(plat::clRed)).toInt()));
    ColorPick = new QPushButton(QStringLiteral("..."), this);
    ColorPick->setObjectName(QStringLiteral("ColorPick"));
    ColorPick->setToolTip(txt("TJOIN_DLG_Custom", "Un colore a scelta..."));
    ColorPick->setAutoDefault(false);
    ColorPick->setFixedWidth(28);
    connect(ColorPick, &QPushButton::clicked, this, &TJOIN_DLG::ColorPickClick);

    const int kind = in.value(QStringLiteral("kind"), 0).toInt();
    // An index outside 0 to 3 becomes 0, the left join; 7, for example, starts as 0.
    JoinType = kind >= 0 && kind <= 3 ? kind : 0;
    // Enter then chooses the current type again. If that type is unavailable, no button becomes
    // the default.
    if (JoinType >= 0 && JoinType < 4 && (*buttons[JoinType])->isEnabled())
        (*buttons[JoinType])->setDefault(true);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ComboBox1);
    bottom->addStretch();
    bottom->addWidget(ColorBox1);
    bottom->addWidget(ColorPick);
    auto* all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addLayout(bottom);
    resize(409, 160);
}

void TJOIN_DLG::Button1Click(int tag)
{
    JoinType = tag >= 1 && tag <= 3 ? tag : 0;
    accept();
}

void TJOIN_DLG::ColorPickClick()
{
    const QColor c = QColorDialog::getColor(colourOf(ColorBox1->colour()), this);
    // A cancelled colour dialog returns an invalid colour, and the box keeps the one it had.
    if (c.isValid())
        ColorBox1->setColour(tcolorOf(c));
}

// Uses the keys and number forms that the constructor reads, so an answer can serve as the next
// call's starting values. After a cancel, "kind" is still the starting one.
QVariantMap TJOIN_DLG::answer() const
{
    return { { QStringLiteral("kind"), JoinType },
        { QStringLiteral("op"), ComboBox1->currentText() },
        { QStringLiteral("color"), int(ColorBox1->colour()) } };
}
