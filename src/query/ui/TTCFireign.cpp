/*
 * Shows the state of a TTCFireignCore in a dialog for composing a foreign key and hands the user's
 * input back to it. Input goes through a signal handler into the core, and then showLists,
 * showScript or the full Refresh copies the core's result into the controls. Because that copying
 * can itself set off signals, m_showing and signal blockers mark it as display work that must not
 * reach the core again. The statement runs in Button1Click, which first gives the core the preview
 * text as it stands, and the dialog closes with accept only when the core raises no error.
 */
#include "query/ui/TTCFireign.h"

#include "query/core/TTCFireignCore.h"
#include "sql/ui/TSynMemoSQL.h"

#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using plat::txt;

namespace {

// Rebuilds a list from parallel arrays: selected[i] belongs to items[i], and a shorter selected
// leaves the remaining rows unselected. Names found in keys are drawn bold. With items {a, b, c}
// and selected {true}, only a is selected.
void fill(QListWidget* list, const QStringList& items, const QVector<bool>& selected, int current,
    const QStringList& keys = {})
{
    // Clearing and refilling change the current row and the selection, and these changes must not
    // look like input from the user.
    const QSignalBlocker block(list);
    list->clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QListWidgetItem(items[i], list);
        if (keys.contains(items[i])) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
        item->setSelected(i < selected.size() && selected[i]);
    }
    // NoUpdate moves the current row without touching the selection just restored. A current
    // outside the list, such as -1, leaves no row set here.
    if (current >= 0 && current < items.size())
        list->setCurrentRow(current, QItemSelectionModel::NoUpdate);
}

} // namespace

// Keeps a reference to the core, which therefore has to outlive the dialog. The controls are
// created first, then laid out, then connected, and the first Refresh fills them.
TTCFireign::TTCFireign(TTCFireignCore& core, QWidget* parent)
    : QDialog(parent)
    , m_core(core)
{
    setObjectName(QStringLiteral("TCFireign"));
    setWindowTitle(txt("TTCFireign_Caption", "constraint mysql foreign key"));
    Label1 = new QLabel(txt("TTCFireign_Label1", "FOREIGN KEY Constraint Rules"), this);
    QFont big = Label1->font();
    big.setBold(true);
    Label1->setFont(big);
    MemoConstrains = new TSynMemoSQL(this);
    MemoConstrains->setObjectName(QStringLiteral("MemoConstrains"));
    MemoConstrains->setReadOnly(true);
    MemoConstrains->setMinimumHeight(60);
    MemoConstrains->setMaximumHeight(90);

    Label4 = new QLabel(txt("TTCFireign_Label4", "References"), this);
    SearchDest = new QLineEdit(this);
    SearchDest->setObjectName(QStringLiteral("SearchDest"));
    SearchDest->setPlaceholderText(txt("TTCFireign_SearchDest", "Referenced table"));
    SearchDest->setToolTip(SearchDest->placeholderText());
    clTabelle = new QListWidget(this);
    clTabelle->setObjectName(QStringLiteral("clTabelle"));

    Label3 = new QLabel(txt("TTCFireign_Label3", "Referenced Fields (Only Primary Key)"), this);
    ListBoxField1 = new QListWidget(this);
    ListBoxField1->setObjectName(QStringLiteral("ListBoxField1"));
    // A click toggles one row and leaves the others as they are, so a key of several fields can be
    // picked without modifier keys.
    ListBoxField1->setSelectionMode(QAbstractItemView::MultiSelection);
    sbDeleteRegola = new QPushButton(QString::fromUtf8("\u25B2"), this);
    sbDeleteRegola->setObjectName(QStringLiteral("sbDeleteRegola"));
    sbDeleteRegola->setToolTip(txt("TTCFireign_Up", "Sposta su il campo referenziato"));
    sdDeleteAll = new QPushButton(QString::fromUtf8("\u25BC"), this);
    sdDeleteAll->setObjectName(QStringLiteral("sdDeleteAll"));
    sdDeleteAll->setToolTip(txt("TTCFireign_Down", "Sposta giù il campo referenziato"));
    for (QPushButton* b : { sbDeleteRegola, sdDeleteAll }) {
        b->setFixedWidth(28);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the
        // search or name box would then press one of them. Button1 and Button2 are set the same
        // way below.
        b->setAutoDefault(false);
    }

    Label5 = new QLabel(txt("TTCFireign_Label5", "KEY"), this);
    ListBoxField2 = new QListWidget(this);
    ListBoxField2->setObjectName(QStringLiteral("ListBoxField2"));
    ListBoxField2->setSelectionMode(QAbstractItemView::MultiSelection);

    RadioGroup1 = new QGroupBox(txt("TTCFireign_RadioGroup1", "Opzioni"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* options = new QHBoxLayout(RadioGroup1);
    const QString words[3]
        = { QStringLiteral("None"), QStringLiteral("ON DELETE"), QStringLiteral("ON UPDATE") };
    // The index of a button is the option number exchanged with the core: 0 for None, 1 for ON
    // DELETE, 2 for ON UPDATE. Changing the order of the words changes what SetOption receives.
    for (int i = 0; i < 3; ++i) {
        Options[i] = new QRadioButton(words[i], RadioGroup1);
        Options[i]->setObjectName(QStringLiteral("Option%1").arg(i));
        options->addWidget(Options[i]);
    }
    ComboBox1 = new QComboBox(RadioGroup1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The handler passes the position in this list to SetAction, so the items must stay in the
    // order Actions() gives them.
    ComboBox1->addItems(fkstatement::Actions());
    options->addWidget(ComboBox1, 1);

    Label7 = new QLabel(txt("TTCFireign_Label7", "CONSTRAINT NAME"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label6 = new QLabel(txt("TTCFireign_Label6", "Anteprima script"), this);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SynMemoSQL1 = new TSynMemoSQL(this);
    SynMemoSQL1->setObjectName(QStringLiteral("SynMemoSQL1"));
    SynMemoSQL1->setMinimumHeight(70);
    // The statement is one long line: wrapped, the user sees it whole.
    SynMemoSQL1->setWrapMode(QsciScintilla::WrapWord);
    // Without a connection both editors keep the dialect they were created with.
    if (core.Connection)
        for (TSynMemoSQL* m : { MemoConstrains, SynMemoSQL1 })
            m->SetDialect(core.Connection->DriverName());

    Button1 = new QPushButton(txt("TTCFireign_Button1", "Crea"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(txt("TTCFireign_Button2", "Chiudi"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : { Button1, Button2 })
        b->setAutoDefault(false);

    arrange();
    // textEdited reports typing but not setText, so Refresh can write the search text back without
    // starting another search.
    connect(SearchDest, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_core.SearchDestChange(text);
        showLists();
    });
    connect(clTabelle, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_showing)
            return;
        // Choosing a table can fail with a plat::Error. The message is shown and Refresh still
        // runs, so the controls show what the core holds after the failure.
        try {
            m_core.clTabelleClick(row);
        } catch (const plat::Error& e) {
            plat::Ui::instance().error(e.message());
        }
        Refresh();
    });
    // By the time itemClicked arrives the click has already toggled the row, so isSelected() is
    // the new state.
    connect(ListBoxField1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_core.SelectReferenced(ListBoxField1->row(item), item->isSelected());
        showScript();
    });
    connect(ListBoxField2, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_core.SelectOwn(ListBoxField2->row(item), item->isSelected());
        showScript();
    });
    // A change of option emits toggled twice, once for the button going off and once for the one
    // going on, and only the latter is passed on. A full Refresh is needed because the option can
    // change whether the action box is visible.
    for (int i = 0; i < 3; ++i)
        connect(Options[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on || m_showing)
                return;
            m_core.SetOption(i);
            Refresh();
        });
    // activated is emitted for a choice by the user and not for the setCurrentIndex in Refresh.
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
        m_core.SetAction(index);
        showScript();
    });
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_core.SetConstraintName(text);
        showScript();
    });
    // Moving a field changes the order of the rows, so the lists are refilled along with the
    // script, and the core's ReferencedCurrent decides which row is current afterwards.
    connect(sbDeleteRegola, &QPushButton::clicked, this, [this] {
        m_core.MoveUp();
        Refresh();
    });
    connect(sdDeleteAll, &QPushButton::clicked, this, [this] {
        m_core.MoveDown();
        Refresh();
    });
    connect(Button1, &QPushButton::clicked, this, &TTCFireign::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    Refresh();
}

// The lists side by side under the constraints, the options, the name and the statement
// below.
void TTCFireign::arrange()
{
    // Columns are the tables, the referenced fields, the arrows and the own fields. The two field
    // lists span rows 1 and 2, which makes them as tall as the search box and the table list
    // together.
    auto* lists = new QGridLayout;
    lists->addWidget(Label4, 0, 0);
    lists->addWidget(SearchDest, 1, 0);
    lists->addWidget(clTabelle, 2, 0);
    lists->addWidget(Label3, 0, 1, 1, 2);
    auto* arrows = new QVBoxLayout;
    arrows->addWidget(sbDeleteRegola);
    arrows->addWidget(sdDeleteAll);
    arrows->addStretch();
    lists->addWidget(ListBoxField1, 1, 1, 2, 1);
    lists->addLayout(arrows, 1, 2, 2, 1);
    lists->addWidget(Label5, 0, 3);
    lists->addWidget(ListBoxField2, 1, 3, 2, 1);
    auto* name = new QHBoxLayout;
    name->addWidget(Label7);
    name->addWidget(Edit1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* all = new QVBoxLayout(this);
    all->addWidget(Label1);
    all->addWidget(MemoConstrains);
    all->addLayout(lists, 1);
    all->addWidget(RadioGroup1);
    all->addLayout(name);
    all->addWidget(Label6);
    all->addWidget(Label2);
    all->addWidget(SynMemoSQL1);
    all->addLayout(buttons);
    resize(640, 600);
}

// Updates the table list alone. The search handler uses it by itself, so typing leaves the field
// lists and the script untouched.
void TTCFireign::showLists()
{
    m_showing = true;
    {
        const QSignalBlocker block(clTabelle);
        QStringList shown;
        for (int i = 0; i < clTabelle->count(); ++i)
            shown << clTabelle->item(i)->text();
        // Rebuilt only when the search changed it: a click on a table refreshes the rest.
        if (shown != m_core.Tables) {
            clTabelle->clear();
            clTabelle->addItems(m_core.Tables);
        }
        // Done under the blocker, since currentRowChanged would otherwise choose the table again
        // in the core.
        clTabelle->setCurrentRow(m_core.CurrentTable);
    }
    m_showing = false;
}

// Overwrites the preview with the core's text, so statements edited by hand last only until the
// next change that calls this.
void TTCFireign::showScript()
{
    Label2->setText(m_core.Script);
    SynMemoSQL1->setText(m_core.Preview);
    // While the user types the name, the box keeps what was typed.
    if (!Edit1->hasFocus() && Edit1->text() != m_core.ConstraintName)
        Edit1->setText(m_core.ConstraintName);
}

void TTCFireign::Refresh()
{
    m_showing = true;
    // Setting an equal text would still move the cursor to the end, hence the comparison.
    if (SearchDest->text() != m_core.SearchText)
        SearchDest->setText(m_core.SearchText);
    showLists();
    // showLists has just reset the flag to false, and setChecked below would otherwise reach
    // SetOption and call Refresh again.
    m_showing = true;
    fill(ListBoxField1, m_core.ReferencedFields, m_core.ReferencedSelected,
        m_core.ReferencedCurrent);
    fill(ListBoxField2, m_core.OwnFields, m_core.OwnSelected, m_core.OwnCurrent, m_core.OwnKeys);
    // An option outside 0 to 2 falls back to None: 3 or -1 both check Options[0]. The radio
    // buttons exclude each other, so checking one clears the previous one.
    Options[m_core.Option >= 0 && m_core.Option < 3 ? m_core.Option : 0]->setChecked(true);
    ComboBox1->setVisible(m_core.ActionVisible);
    // A negative action means no choice to show, and the box keeps its current entry.
    if (m_core.Action >= 0)
        ComboBox1->setCurrentIndex(m_core.Action);
    MemoConstrains->setText(m_core.Existing);
    showScript();
    m_showing = false;
}

void TTCFireign::Button1Click()
{
    // Takes over edits made by hand in the preview, which no handler has passed to the core
    // before. Crea must come after this.
    m_core.Preview = SynMemoSQL1->text();
    try {
        m_core.Crea();
    } catch (const plat::Error& e) {
        // The database's refusal is shown and the dialog stays, the preview as it was.
        plat::Ui::instance().error(e.message());
        // Only the existing constraints are shown again. A full Refresh would go through
        // showScript and rewrite the name and the preview as well.
        MemoConstrains->setText(m_core.Existing);
        return;
    }
    accept();
}
