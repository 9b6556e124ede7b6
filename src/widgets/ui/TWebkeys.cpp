/*
 * Lets the user tick key fields in a list and turns the ticks into one editable text. Ticks live
 * in TWebkeysCore, the list's model; its dataChanged signal makes fillKeyBox rewrite Edit1. From
 * then on the box is what counts: KeyText and Button3Click both read it and not the model, so
 * changes made by hand are kept on confirming. Searching moves the selection and leaves the ticks
 * alone.
 */
#include "widgets/ui/TWebkeys.h"

#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "widgets/core/TWebkeysCore.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using plat::txt;

namespace {

// A small check box, ticked or empty: the glyphs of "tick all" and "untick all".
QIcon keysBoxIcon(bool ticked, const QColor& colour)
{
    QPixmap pix(16, 16);
    // A new pixmap holds undefined pixels, so it is cleared before drawing.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.2));
    // The square runs from 2.5 to 13.5 both ways, leaving an equal margin in the 16 pixel icon.
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    if (ticked) {
        p.setPen(QPen(colour, 2));
        // y grows downwards: the stroke falls from the left to (7, 11), then rises to the right,
        // and stays inside the square.
        p.drawPolyline(QPolygonF({ QPointF(4.5, 8), QPointF(7, 11), QPointF(11.5, 5) }));
    }
    return QIcon(pix);
}

} // namespace

TWebkeys::TWebkeys(
    const QStringList& fields, const QString& keys, TImportManager* project, QWidget* parent)
    : QDialog(parent)
    , m_core(std::make_unique<TWebkeysCore>())
    , m_project(project)
{
    setObjectName(QStringLiteral("TWebkeys"));
    setWindowTitle(txt("TWebkeys.Caption", "Campi Chiave"));
    // Drawing with the window's text colour keeps the glyphs visible on dark as well as light
    // themes.
    const QColor ink = palette().color(QPalette::WindowText);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(keysBoxIcon(true, ink));
    SpeedButton1->setToolTip(txt("TWebkeys.SpeedButton1", "Seleziona tutti"));
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setIcon(keysBoxIcon(false, ink));
    SpeedButton2->setToolTip(txt("TWebkeys.SpeedButton2", "Deseleziona tutti"));
    for (QToolButton* b : { SpeedButton1, SpeedButton2 })
        b->setAutoRaise(true);
    SearchBox1 = new QLineEdit(this);
    SearchBox1->setObjectName(QStringLiteral("SearchBox1"));
    SearchBox1->setPlaceholderText(plat::txt("TWebkeys_FindField", "Find Field"));
    SearchBox1->setClearButtonEnabled(true);
    Label1 = new QLabel(txt("TWebkeys.Label1", "Lista dei campi"), this);
    CheckListBoxFields1 = new QListView(this);
    CheckListBoxFields1->setObjectName(QStringLiteral("CheckListBoxFields1"));
    // The view does not take ownership of its model; m_core stays with the dialog's unique_ptr.
    CheckListBoxFields1->setModel(m_core.get());
    CheckListBoxFields1->setSelectionMode(QAbstractItemView::SingleSelection);
    // This stops the names from being edited as text. Ticking still works, because the delegate
    // handles check boxes apart from the edit triggers.
    CheckListBoxFields1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Label2 = new QLabel(txt("TWebkeys.Label2", "Chiave per aggiornamento remoto"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button1 = new QPushButton(txt("TWebkeys.Button1", "Conferma"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button3 = new QPushButton(txt("TWebkeys.Button3", "Conferma come regola"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    // Without a project there is nowhere to keep a rule. Button3Click tests the pointer again,
    // since it is public and can be called without the button.
    Button3->setEnabled(project != nullptr);
    Button2 = new QPushButton(txt("TWebkeys.Button2", "Annulla"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Otherwise Enter in the search or key box could press a button and close the window.
    for (QPushButton* b : { Button1, Button3, Button2 })
        b->setAutoDefault(false);

    auto* tools = new QHBoxLayout;
    tools->addWidget(SpeedButton1);
    tools->addWidget(SpeedButton2);
    tools->addWidget(SearchBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addLayout(tools);
    root->addWidget(Label1);
    root->addWidget(CheckListBoxFields1, 1);
    root->addWidget(Label2);
    root->addWidget(Edit1);
    root->addLayout(buttons);

    // The signal is connected after loading, so the first key text has to be filled in by hand.
    m_core->Load(fields, keys);
    fillKeyBox();
    // Each change rewrites the whole box, so text typed there lasts until the next tick: add ";X"
    // by hand, tick another field, and the ";X" is gone.
    connect(m_core.get(), &QAbstractItemModel::dataChanged, this, [this] { fillKeyBox(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { m_core->CheckAll(true); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { m_core->CheckAll(false); });
    connect(SearchBox1, &QLineEdit::textChanged, this,
        [this](const QString& text) { SearchBox1Change(text); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(371, 336);
}

TWebkeys::~TWebkeys() = default;

QString TWebkeys::KeyText() const
{
    return Edit1->text();
}

void TWebkeys::fillKeyBox()
{
    Edit1->setText(m_core->KeyText());
}

void TWebkeys::SearchBox1Change(const QString& text)
{
    const int row = m_core->Find(text);
    QItemSelectionModel* selection = CheckListBoxFields1->selectionModel();
    // A negative row means no match. The current index and the selection are separate states in
    // Qt, so both are cleared; otherwise the last match would still look found.
    if (row < 0) {
        selection->clearCurrentIndex();
        selection->clearSelection();
        return;
    }
    const QModelIndex at = m_core->index(row);
    // Makes the row current and selected in one step, dropping the previous selection.
    selection->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    CheckListBoxFields1->scrollTo(at);
}

void TWebkeys::Button3Click()
{
    // The rule is stored before accept, so it is in place when the opener carries on, and an
    // exception while storing leaves the window open.
    if (m_project)
        TWebkeysCore::StoreAsRule(*m_project, Edit1->text());
    accept();
}
