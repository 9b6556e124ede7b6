/*
 * Binds the window's controls to m_core, which holds the decisions. A button handler copies the
 * two edits into a Fields value, lets the core work on that copy, and writes the result back
 * through display() or apply(). The chosen template lives in two places, m_core.TemplateFile and
 * the selection of FileListBox1, and GetTemplateFileName() hands the selected name to the core to
 * get one answer. Code that changes either place has to keep the other in step and then call
 * showTemplate().
 */
#include "app/lib/TTemplateList.h"

#include "platform/sys/Paths.h"
#include "platform/ui/LangText.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TTemplateList::TTemplateList(TImportManager& manager, QWidget* parent)
    : QDialog(parent)
    , m_core(manager)
{
    setObjectName(QStringLiteral("TTemplateList"));
    setWindowTitle(plat::txt("IDS_TPL1", "Crea progetto su template"));
    resize(472, 494);
    QFont f = font();
    f.setFamily(QStringLiteral("Tahoma"));
    setFont(f);

    Label1 = new QLabel(plat::txt("IDS_TPL2", "Elenco progetti template"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    // Filled before the signals are connected further down and before LTemplate exists, so
    // fillList() must not touch that label.
    fillList();
    Label1->setBuddy(FileListBox1);
    LTemplate = new QLabel(this);
    LTemplate->setObjectName(QStringLiteral("LTemplate"));
    LTemplate->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label2 = new QLabel(
        plat::txt("IDS_TPL3", "Database origine o cartella con il/i file origine"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    EDBase = new QLineEdit(this);
    EDBase->setObjectName(QStringLiteral("EDBase"));
    Label2->setBuddy(EDBase);
    BSelect = new QPushButton(QStringLiteral(".."), this);
    BSelect->setObjectName(QStringLiteral("BSelect"));
    Label3
        = new QLabel(plat::txt("IDS_TPL4", "Database destinazione o cartella destinazione"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    EDest = new QLineEdit(this);
    EDest->setObjectName(QStringLiteral("EDest"));
    Label3->setBuddy(EDest);
    Button4 = new QPushButton(QStringLiteral(".."), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button3 = new QPushButton(plat::txt("IDS_TPL5", "Carica template esterno.."), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button1 = new QPushButton(plat::txt("IDS_TPL6", "Annulla"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(plat::txt("IDS_TPL7", "Conferma"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    for (QPushButton* b : { BSelect, Button4 })
        b->setFixedWidth(32);

    auto* places = new QGridLayout;
    places->addWidget(Label2, 0, 0, 1, 2);
    places->addWidget(EDBase, 1, 0);
    places->addWidget(BSelect, 1, 1);
    places->addWidget(Label3, 2, 0, 1, 2);
    places->addWidget(EDest, 3, 0);
    places->addWidget(Button4, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button3);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(FileListBox1, 1);
    layout->addWidget(LTemplate);
    layout->addLayout(places);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // Connected once all the controls exist, since the handlers use the edits and LTemplate as
    // well as the list.
    connect(FileListBox1, &QListWidget::currentRowChanged, this, [this] { FileListBox1Change(); });
    connect(
        FileListBox1, &QListWidget::itemDoubleClicked, this, [this] { FileListBox1DblClick(); });
    connect(BSelect, &QPushButton::clicked, this, &TTemplateList::BSelectClick);
    connect(Button4, &QPushButton::clicked, this, &TTemplateList::Button4Click);
    connect(Button3, &QPushButton::clicked, this, &TTemplateList::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, &TTemplateList::Button2Click);
    // Shows the starting state; from here on the handlers keep LTemplate up to date.
    showTemplate();
}

// Takes over a template chosen by the caller. It need not be in the list: TemplateFile is set
// whether or not a row matches. An empty path leaves the window as it is, with the list visible.
void TTemplateList::presetTemplate(const QString& file)
{
    if (file.isEmpty())
        return;
    Label1->hide();
    FileListBox1->hide();
    // Compared in portable form against fullPathOf(), so a path written with native separators can
    // still find its row.
    const QString portable = plat::toPortablePath(file);
    for (int i = 0; i < FileListBox1->count(); ++i)
        if (m_core.fullPathOf(FileListBox1->item(i)->text()) == portable) {
            // Without the block, setCurrentRow() would run FileListBox1Change(), which writes
            // TemplateFile and the label on its own; both are set once after the loop instead.
            const QSignalBlocker block(FileListBox1);
            FileListBox1->setCurrentRow(i);
        }
    m_core.TemplateFile = portable;
    showTemplate();
}

void TTemplateList::fillList()
{
    // Clearing and filling would otherwise reach FileListBox1Change() and overwrite TemplateFile.
    // A refill therefore leaves TemplateFile as it was but drops the selection.
    const QSignalBlocker block(FileListBox1);
    FileListBox1->clear();
    FileListBox1->addItems(m_core.templateNames());
}

QString TTemplateList::selectedName() const
{
    // The current item alone is not enough: clearSelection() in Button3Click() leaves a row
    // current but no longer selected, and that has to count as no choice.
    const QListWidgetItem* item = FileListBox1->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

QString TTemplateList::GetTemplateFileName() const
{
    return m_core.GetTemplateFileName(selectedName());
}

TTemplateListCore::Fields TTemplateList::fields() const
{
    // The order matters, as the values fill the members by position: origin first, then
    // destination.
    return { EDBase->text(), EDest->text() };
}

void TTemplateList::display(const TTemplateListCore::Fields& f)
{
    // Setting an equal text would still move the cursor to the end and drop the edit's undo
    // history, so unchanged edits are left alone.
    if (EDBase->text() != f.origin)
        EDBase->setText(f.origin);
    if (EDest->text() != f.destination)
        EDest->setText(f.destination);
}

// Common end of the handlers that may close the window. The edits and the label are updated before
// accept(), so whoever reads them after the dialog closes sees the values the core settled on. If
// the outcome is not an acceptance, the focus goes to the edit the core names, or stays where it
// is.
void TTemplateList::apply(const TTemplateListCore::Fields& f, const TTemplateListCore::Outcome& o)
{
    display(f);
    showTemplate();
    if (o.accept) {
        accept();
        return;
    }
    if (o.focus == TTemplateListCore::Focus::Origin)
        EDBase->setFocus();
    else if (o.focus == TTemplateListCore::Focus::Destination)
        EDest->setFocus();
}

void TTemplateList::showTemplate()
{
    const QString file = GetTemplateFileName();
    // The label has the bare file name and the tooltip the full path; without a template both are
    // emptied.
    LTemplate->setText(file.isEmpty() ? QString() : QFileInfo(file).fileName());
    LTemplate->setToolTip(file);
}

void TTemplateList::FileListBox1Change()
{
    // A row change by the user replaces TemplateFile, so a template loaded from outside the folder
    // lasts until then.
    m_core.TemplateFile = m_core.fullPathOf(selectedName());
    showTemplate();
}

void TTemplateList::BSelectClick()
{
    TTemplateListCore::Fields f = fields();
    // browse() works on the copy; when it returns false the edits keep their text. Button4Click()
    // does the same for the destination.
    if (m_core.browse(TTemplateListCore::Origin, f))
        display(f);
}

void TTemplateList::Button4Click()
{
    TTemplateListCore::Fields f = fields();
    if (m_core.browse(TTemplateListCore::Destination, f))
        display(f);
}

void TTemplateList::Button3Click()
{
    TTemplateListCore::Fields f = fields();
    const QString before = m_core.TemplateFile;
    const TTemplateListCore::Outcome o = m_core.external(f);
    // An unchanged TemplateFile means there is nothing to replace, and the list keeps its
    // selection.
    if (m_core.TemplateFile != before) {
        // The template chosen outside the folder replaces the list's choice.
        const QSignalBlocker block(FileListBox1);
        FileListBox1->clearSelection();
    }
    // Comes after the selection is cleared, because showTemplate() inside apply() asks for the
    // selected name again.
    apply(f, o);
}

void TTemplateList::Button2Click()
{
    TTemplateListCore::Fields f = fields();
    // The core decides whether the window may close; a refusal comes back as an outcome without
    // accept, and apply() keeps the window open.
    const TTemplateListCore::Outcome o = m_core.confirm(f);
    apply(f, o);
}

void TTemplateList::FileListBox1DblClick()
{
    TTemplateListCore::Fields f = fields();
    // A double click takes the core's separate quickConfirm() path, but its outcome is handled
    // just as for the button.
    const TTemplateListCore::Outcome o = m_core.quickConfirm(f);
    apply(f, o);
}
