/*
 * Builds the print dialog of an analysis result and turns the state of its controls into prepared
 * reports. Both constructors call build() before they touch a control, then select a starting
 * swatch; the one that takes a result also fills the two tick lists. Printing and exporting share
 * one path: prepared() gets its options from ApplyTheme(), passes them with the result and m_copy
 * to analysisprint, and prepares each template that comes back. The chart and the result are plain
 * pointers that the dialog does not delete, so they must stay alive while it is in use.
 */
#include "dbobjects/ui/TPrintAnalisiDlg.h"

#include "platform/db/DataSet.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ReportPreview.h"

#include <QBuffer>
#include <QChart>
#include <QCheckBox>
#include <QColorDialog>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Red sits in the lowest byte of a TColor and blue in the third: 0xFF8000 gives red 0, green 128,
// blue 255.
QColor qColour(plat::TColor c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The inverse of qColour, with alpha dropped: red 255, green 128, blue 0 becomes 0x0080FF.
plat::TColor tColour(const QColor& c)
{
    return plat::TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// A theme swatch: the title colours above, the detail colours below, a red frame when chosen.
class ThemeDelegate : public QStyledItemDelegate {
public:
    ThemeDelegate(const analysisprint::Options* custom, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_custom(custom)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        // The fixed height of 28 leaves 14 pixels for each half of the swatch; the row's own text
        // only influences the width.
        return QSize(QStyledItemDelegate::sizeHint(o, i).width(), 28);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        const int theme = i.row();
        // The row number is the theme number. Colours are looked up again at each paint, so a
        // changed custom colour needs a repaint and no change to the items.
        const analysisprint::Theme t = analysisprint::themeColours(theme, *m_custom);
        const QRect top(o.rect.left(), o.rect.top(), o.rect.width(), o.rect.height() / 2);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. The lower half
        // takes what remains, so an odd height leaves no gap: 29 splits into 14 and 15.
        const QRect bottom(
            o.rect.left(), top.bottom() + 1, o.rect.width(), o.rect.height() - top.height());
        // Theme 0 stands for no colour: both halves are filled grey and carry the same text,
        // though the pens still come from the theme.
        const bool none = theme == 0;
        p->fillRect(top, none ? QColor(Qt::lightGray) : qColour(t.titleBackground));
        p->fillRect(bottom, none ? QColor(Qt::lightGray) : qColour(t.detailBackground));
        const bool custom = theme == analysisprint::kCustomTheme;
        p->setPen(qColour(t.titleFont));
        p->drawText(top, Qt::AlignCenter,
            none         ? plat::txt("TPrintAnalisiDlg_NoColour", "Nessun colore")
                : custom ? plat::txt("TPrintAnalisiDlg_CustomTitle", "Titolo personalizzato")
                         : plat::txt("TPrintAnalisiDlg_Title", "Titolo"));
        p->setPen(qColour(t.detailFont));
        p->drawText(bottom, Qt::AlignHCenter | Qt::AlignBottom,
            none         ? plat::txt("TPrintAnalisiDlg_NoColour", "Nessun colore")
                : custom ? plat::txt("TPrintAnalisiDlg_CustomDetails", "Dettagli personalizzati")
                         : plat::txt("TPrintAnalisiDlg_Details", "Dettagli"));
        if (o.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
            // The rectangle is pulled in by one pixel so that the two-pixel pen stays within this
            // row and leaves no red traces on its neighbours.
            p->setPen(QPen(Qt::red, 2));
            p->drawRect(o.rect.adjusted(1, 1, -1, -1));
        }
    }

private:
    // Borrowed from the dialog (its m_custom) and only read here.
    const analysisprint::Options* m_custom;
};

QListWidget* checkList(QWidget* parent, const char* name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

void addTicked(QListWidget* list, const QString& text)
{
    // Constructing the item with the list as parent appends it and hands its ownership to the
    // list.
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
}

// Returns the texts from top to bottom, so the order of the rows is the order in which the fields
// reach the options.
QStringList ticked(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

} // namespace

// Without a result, prepared() returns an empty list, so the print and export buttons do nothing;
// the tick lists stay empty and the subtotals box stays disabled.
TPrintAnalisiDlg::TPrintAnalisiDlg(QWidget* parent)
    : QDialog(parent)
    , m_copy(std::make_unique<plat::MemTable>())
{
    build();
    ListBox1->setCurrentRow(0);
}

TPrintAnalisiDlg::TPrintAnalisiDlg(
    QChart* chart, const QString& groupText, plat::DataSet* result, QWidget* parent)
    : QDialog(parent)
    , m_chart(chart)
    , m_result(result)
    , m_copy(std::make_unique<plat::MemTable>())
{
    build();
    // Starts on theme 1, where the other constructor starts on theme 0.
    ListBox1->setCurrentRow(1);
    for (const QString& f : analysisprint::groupingFields(groupText))
        addTicked(ListBox2, f);
    // build() leaves this box disabled. It is enabled here even when groupText yields no field;
    // ApplyTheme() then refuses subtotals.
    CheckBox3->setEnabled(true);
    if (m_result)
        for (const QString& f : analysisprint::numericFields(*m_result))
            addTicked(cboMostra, f);
}

// Defined here because the header only forward-declares plat::MemTable, and unique_ptr needs the
// complete type to delete it.
TPrintAnalisiDlg::~TPrintAnalisiDlg() = default;

void TPrintAnalisiDlg::build()
{
    setObjectName(QStringLiteral("PrintAnalisiDlg"));
    setWindowTitle(plat::txt("TPrintAnalisiDlg", "Stampa"));
    ListBox1 = checkList(this, "ListBox1");
    ListBox1->setItemDelegate(new ThemeDelegate(&m_custom, ListBox1));
    // The delegate never draws these numbers; the items exist so that there is one row per theme,
    // with row and theme index equal.
    for (int i = 0; i < analysisprint::kThemes; ++i)
        ListBox1->addItem(QString::number(i));
    ListBox1->setFixedWidth(180);
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    Button3 = button(
        "Button3", plat::txt("TPrintAnalisiDlg_Button3", "Colore sfondo titoli personalizzato"));
    Button4 = button(
        "Button4", plat::txt("TPrintAnalisiDlg_Button4", "Colore sfondo dettaglio personalizzato"));
    Button5 = button(
        "Button5", plat::txt("TPrintAnalisiDlg_Button5", "Colore Font dettaglio personalizzato"));
    const QList<QPushButton*> colourButtons { Button3, Button4, Button5 };
    // The position in colourButtons is the tag that setCustomColour() expects, so the list must
    // keep the order title background, detail background, detail font. The lambda captures tag by
    // value, as the loop variable is gone when a click arrives.
    for (int tag = 0; tag < 3; ++tag)
        connect(colourButtons[tag], &QPushButton::clicked, this, [this, tag] {
            const QColor c = QColorDialog::getColor(Qt::white, this);
            // A cancelled colour dialog returns an invalid colour, which leaves the theme and its
            // colours as they were.
            if (c.isValid())
                setCustomColour(tag, tColour(c));
        });
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto check = [this](const char* name, const QString& text, bool on) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(on);
        return c;
    };
    CheckBox1
        = check("CheckBox1", plat::txt("TPrintAnalisiDlg_CheckBox1", "Stampa Grafico"), false);
    CheckBox2 = check(
        "CheckBox2", plat::txt("TPrintAnalisiDlg_CheckBox2", "Stampa Totali generali"), true);
    CheckBox3
        = check("CheckBox3", plat::txt("TPrintAnalisiDlg_CheckBox3", "Stampa subtotali"), false);
    CheckBox4 = check("CheckBox4", QStringLiteral("Preview"), true);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* groupPage = new QWidget(PageControl1);
    ListBox2 = checkList(groupPage, "ListBox2");
    SpeedButton2 = new QToolButton(groupPage);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("↑"));
    SpeedButton3 = new QToolButton(groupPage);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setText(QStringLiteral("↓"));
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(0); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton2Click(1); });
    auto* moves = new QVBoxLayout;
    moves->addWidget(SpeedButton2);
    moves->addWidget(SpeedButton3);
    moves->addStretch(1);
    auto* groupLayout = new QHBoxLayout(groupPage);
    groupLayout->addWidget(ListBox2, 1);
    groupLayout->addLayout(moves);
    PageControl1->addTab(groupPage, plat::txt("TPrintAnalisiDlg_GroupBy", "Raggruppa per"));
    cboMostra = checkList(PageControl1, "cboMostra");
    PageControl1->addTab(cboMostra, plat::txt("TPrintAnalisiDlg_ShowTotals", "Mostra subtotali"));
    // Hidden by hand because CheckBox3 starts unticked and emits toggled only on a change; from
    // then on the connection below shows and hides the pages.
    PageControl1->setVisible(false);
    CheckBox3->setEnabled(false);
    connect(CheckBox3, &QCheckBox::toggled, PageControl1, &QWidget::setVisible);

    Button1 = button("Button1", plat::txt("TPrintAnalisiDlg_Button1", "Stampa"));
    Button2 = button("Button2", plat::txt("TPrintAnalisiDlg_Button2", "Annulla"));
    Export = button("Export", plat::txt("REP_Export", "Export"));
    // The chosen kind travels as an int and is turned back into the enum by ExportExcel1Click().
    Export->setMenu(plat::ReportPreview::exportMenu(
        Export, [this](plat::ReportExportKind kind) { ExportExcel1Click(int(kind)); }));
    connect(Button1, &QPushButton::clicked, this, &TPrintAnalisiDlg::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* right = new QVBoxLayout;
    right->addWidget(Button3);
    right->addWidget(Button4);
    right->addWidget(Button5);
    auto* title = new QHBoxLayout;
    title->addWidget(new QLabel(plat::txt("TPrintAnalisiDlg_Label2", "Titolo"), this));
    title->addWidget(Edit1, 1);
    right->addLayout(title);
    right->addWidget(CheckBox1);
    right->addWidget(CheckBox2);
    right->addWidget(CheckBox3);
    right->addWidget(PageControl1, 1);
    right->addWidget(CheckBox4);
    right->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(ListBox1);
    body->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Export);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(620, 420);
}

// Stores one colour and switches to the custom theme. A tag outside 0 to 2 stores nothing but
// still selects that theme.
void TPrintAnalisiDlg::setCustomColour(int tag, plat::TColor colour)
{
    if (tag == 0)
        m_custom.customTitleBackground = colour;
    else if (tag == 1)
        m_custom.customDetailBackground = colour;
    else if (tag == 2)
        m_custom.customDetailFont = colour;
    ListBox1->setCurrentRow(analysisprint::kCustomTheme);
    // Needed when the custom theme was already selected: setCurrentRow() then changes nothing, and
    // the swatch would keep showing the old colour.
    ListBox1->viewport()->update();
}

// Moves the current group field one place, up for tag 0 and down for any other tag, and so changes
// the nesting order passed on by ticked().
void TPrintAnalisiDlg::SpeedButton2Click(int tag)
{
    const int row = ListBox2->currentRow();
    const int to = tag == 0 ? row - 1 : row + 1;
    // With no current row, row is -1 and a move down would give to = 0, a valid index, so row
    // needs its own test. With three fields, moving row 2 down gives to = 3 and stops here.
    if (row < 0 || to < 0 || to >= ListBox2->count())
        return;
    // Taking the item out first makes the target index right in both directions: in A, B, C,
    // moving B down leaves A, C, and inserting at 2 gives A, C, B. The same item goes back in, so
    // its tick survives.
    QListWidgetItem* item = ListBox2->takeItem(row);
    ListBox2->insertItem(to, item);
    ListBox2->setCurrentRow(to);
}

// Fills o completely except for the picture before checking it, so a caller must not use o after a
// false return.
bool TPrintAnalisiDlg::ApplyTheme(analysisprint::Options& o) const
{
    // Copies the three custom colours along with everything else; the lines below then overwrite
    // what the controls decide.
    o = m_custom;
    // currentRow() is -1 when nothing is selected, which falls back to theme 0.
    o.theme = qMax(0, ListBox1->currentRow());
    o.title = Edit1->text();
    o.chart = CheckBox1->isChecked();
    o.totals = CheckBox2->isChecked();
    o.subtotals = CheckBox3->isChecked();
    o.groupFields = ticked(ListBox2);
    o.totalFields = ticked(cboMostra);
    // Empty group fields matter only when subtotals are asked for; an empty list of fields to
    // total is let through.
    if (o.subtotals && o.groupFields.isEmpty()) {
        plat::Ui::instance().warn(
            plat::txt("TPrintAnalisiDlg_NoGroup", "Select at least one field per grouping"));
        return false;
    }
    // Comes after the refusal, so the chart is not resized and drawn for a report that will not be
    // made.
    if (o.chart)
        o.chartPng = chartPicture();
    return true;
}

// Renders the chart into PNG bytes in memory. The result is empty when there is no chart or it has
// not been placed in a scene.
QByteArray TPrintAnalisiDlg::chartPicture() const
{
    if (!m_chart || !m_chart->scene())
        return {};
    // Drawn at a print size of its own, whatever the window shows it at, then given back
    // its size.
    const QSizeF shown = m_chart->size();
    const QSizeF print(1200, 730);
    // Must precede the rendering: sceneBoundingRect() then has the same 1200 by 730 as the image,
    // so the chart is laid out anew for that size and not stretched.
    m_chart->resize(print);
    QImage img(print.toSize(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        m_chart->scene()->render(&p, QRectF(QPointF(0, 0), print), m_chart->sceneBoundingRect());
    }
    m_chart->resize(shown);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return png;
}

// An empty list means that there is no result or that ApplyTheme() refused; in the second case the
// user has already seen the warning, so callers just return.
QList<plat::PreparedReport> TPrintAnalisiDlg::prepared()
{
    analysisprint::Options o;
    if (!m_result || !ApplyTheme(o))
        return {};
    QList<plat::PreparedReport> out;
    for (plat::ReportTemplate& t : analysisprint::reports(*m_result, o, *m_copy))
        out << t.prepare();
    return out;
}

void TPrintAnalisiDlg::Button1Click()
{
    // Errors from building, previewing or printing are shown here, because an exception must not
    // escape from a slot into Qt's event loop.
    try {
        const QList<plat::PreparedReport> reports = prepared();
        if (reports.isEmpty())
            return;
        if (CheckBox4->isChecked()) {
            plat::ReportPreview preview(reports, this);
            // exec() blocks until the preview is closed, and the print dialog itself stays open
            // afterwards, so other options can be tried.
            preview.exec();
        } else {
            plat::ReportPreview::printWithDialog(reports, this);
        }
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

void TPrintAnalisiDlg::ExportExcel1Click(int tag)
{
    // Checked before the cast to the enum: -1 or 4 does nothing.
    if (tag < 0 || tag > 3)
        return;
    try {
        const QList<plat::PreparedReport> reports = prepared();
        if (!reports.isEmpty())
            plat::ReportPreview::askAndExport(reports, plat::ReportExportKind(tag));
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}
