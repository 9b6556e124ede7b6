#include "query/ui/TJOIN_DLG.h"

#include "platform/rtl/Colors.h"
#include "platform/ui/LangText.h"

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
    p.setPen(QPen(Qt::black, 1.2));
    p.drawEllipse(a);
    p.drawEllipse(b);
    return pm;
}

struct NamedColour {
    const char* name;
    plat::TColor color;
};

constexpr NamedColour kColours[] = { { "clRed", plat::clRed }, { "clYellow", plat::clYellow },
    { "clBlue", plat::clBlue }, { "clAqua", plat::clAqua }, { "clLime", plat::clLime },
    { "clPurple", plat::clPurple }, { "clOlive", plat::clOlive }, { "clBlack", plat::clBlack },
    { "clMaroon", plat::clMaroon }, { "clGreen", plat::clGreen }, { "clNavy", plat::clNavy },
    { "clTeal", plat::clTeal }, { "clGray", plat::clGray }, { "clSilver", plat::clSilver },
    { "clFuchsia", plat::clFuchsia }, { "clWhite", plat::clWhite },
    { "clMoneyGreen", plat::clMoneyGreen }, { "clSkyBlue", plat::clSkyBlue },
    { "clCream", plat::clCream }, { "clMedGray", plat::clMedGray } };

QIcon swatch(plat::TColor c)
{
    QPixmap pm(16, 12);
    pm.fill(colourOf(c));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 15, 11);
    return QIcon(pm);
}

void addColour(QComboBox* box, plat::TColor c, const QString& name)
{
    box->insertItem(box->count() - 1, swatch(c), name, int(c));
}

} // namespace

TJOIN_DLG::TJOIN_DLG(const QVariantMap& in, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("JOIN_DLG"));
    setWindowTitle(txt("TJOIN_DLG_Caption", "Select Join Type"));
    static const char* const kWords[]
        = { "LEFT JOIN", "INNER JOIN", "FULL OUTER JOIN", "RIGHT JOIN" };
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
    for (int i = 2; i < 4; ++i)
        if (!(*buttons[i])->isEnabled()) {
            Labels[i]->setEnabled(false);
            Pictures[i]->setEnabled(false);
        }

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({ QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
        QStringLiteral("AND NOT"), QStringLiteral("OR NOT") });
    const int op = ComboBox1->findText(in.value(QStringLiteral("op")).toString());
    ComboBox1->setCurrentIndex(op >= 0 ? op : 0);
    ComboBox1->setVisible(in.value(QStringLiteral("connector")).toBool());

    ColorBox1 = new QComboBox(this);
    ColorBox1->setObjectName(QStringLiteral("ColorBox1"));
    for (const NamedColour& c : kColours)
        ColorBox1->addItem(swatch(c.color), QString::fromLatin1(c.name), int(c.color));
    ColorBox1->addItem(txt("TJOIN_DLG_Custom", "Personalizzato..."), -1);
    const plat::TColor proposed
        = plat::TColor(in.value(QStringLiteral("color"), int(plat::clRed)).toInt());
    int at = ColorBox1->findData(int(proposed));
    if (at < 0) {
        addColour(ColorBox1, proposed, plat::ColorToString(proposed));
        at = ColorBox1->findData(int(proposed));
    }
    ColorBox1->setCurrentIndex(at);
    connect(ColorBox1, &QComboBox::activated, this, &TJOIN_DLG::ColorBox1Select);

    const int kind = in.value(QStringLiteral("kind"), 0).toInt();
    JoinType = kind >= 0 && kind <= 3 ? kind : 0;
    if (JoinType >= 0 && JoinType < 4 && (*buttons[JoinType])->isEnabled())
        (*buttons[JoinType])->setDefault(true);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ComboBox1);
    bottom->addStretch();
    bottom->addWidget(ColorBox1);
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

void TJOIN_DLG::ColorBox1Select(int index)
{
    if (ColorBox1->itemData(index).toInt() != -1)
        return;
    const QColor c = QColorDialog::getColor(Qt::red, this);
    if (!c.isValid()) {
        ColorBox1->setCurrentIndex(0);
        return;
    }
    const plat::TColor t = tcolorOf(c);
    if (ColorBox1->findData(int(t)) < 0)
        addColour(ColorBox1, t, plat::ColorToString(t));
    ColorBox1->setCurrentIndex(ColorBox1->findData(int(t)));
}

QVariantMap TJOIN_DLG::answer() const
{
    const int c = ColorBox1->currentData().toInt();
    return { { QStringLiteral("kind"), JoinType },
        { QStringLiteral("op"), ComboBox1->currentText() },
        { QStringLiteral("color"), c == -1 ? int(plat::clRed) : c } };
}
