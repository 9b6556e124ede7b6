/*
 * Builds the field dialog in code and passes its inputs to a core object that does the actual
 * table work. Input changes rebuild the SQL preview, while the three action buttons run their work
 * through change(), which locks the controls, catches errors and refreshes the dialog afterwards.
 * Whether the SQL box is hidden, decided once in the constructor from the storage path, is the
 * flag the other methods test to know if a statement applies.
 */
#include "grid/ui/TAddColonneDlg.h"

#include "endpoints/core/ImporterTypes.h"
#include "grid/core/TAddColonneCore.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/FieldTypeLabel.h"
#include "sql/ui/TSynMemoSQL.h"
#include "widgets/ui/ProgressBarSink.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// The grid may be null; the endpoint is held by reference and must outlive the dialog. Signals are
// connected last, so the initial values set here do not run the handlers.
TAddColonneDlg::TAddColonneDlg(TImporter& endpoint, TDBGridImport* grid, QWidget* parent)
    : QDialog(parent)
    , m_grid(grid)
    , m_core(std::make_unique<TAddColonneCore>(endpoint))
{
    setObjectName(QStringLiteral("AddColonneDlg"));
    setWindowTitle(plat::txt("TAddColonneDlg.Caption", "Aggiungi campi"));

    Nome = new QLineEdit(this);
    Nome->setObjectName(QStringLiteral("Nome"));
    Nome->setPlaceholderText(plat::txt("TAddColonneDlg.NomeHint", "Nome nuovo campo"));
    Nome->setToolTip(Nome->placeholderText());
    Tipo = new QComboBox(this);
    Tipo->setObjectName(QStringLiteral("Tipo"));
    // Listed by the name a user reads, in the order of the types' ordinals.
    for (int i = 0; i < TAddColonneCore::TypeNames().size(); ++i)
        Tipo->addItem(plat::fieldTypeLabel(plat::FieldType(i)));
    // The list position is the type's ordinal and goes to the core unchanged, so the items must
    // not be sorted or filtered.
    Tipo->setCurrentIndex(1);
    Tipo->setMaxVisibleItems(20);
    LabelSize = new QLabel(plat::txt("TAddColonneDlg.LabelSize", "Dimensione"), this);
    Dimensione = new QLineEdit(QStringLiteral("50"), this);
    Dimensione->setObjectName(QStringLiteral("Dimensione"));
    // The pattern also matches an empty text, so the size can be cleared while typing;
    // UpdatePreview() copes with that.
    Dimensione->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Dimensione));
    Richiesto = new QCheckBox(plat::txt("TAddColonneDlg.Richiesto", "Richiesto"), this);
    DefaultValue = new QLineEdit(this);
    DefaultValue->setObjectName(QStringLiteral("DefaultValue"));
    LabelSQL = new QLabel(QStringLiteral("SQL"), this);
    SQL = new TSynMemoSQL(this);
    SQL->setObjectName(QStringLiteral("SQL"));
    SQL->setMinimumHeight(80);
    SQL->SetImporter(&endpoint);
    CampiDisponibili = new QListWidget(this);
    CampiDisponibili->setObjectName(QStringLiteral("CampiDisponibili"));
    Status = new QLabel(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(14);
    m_progress = std::make_unique<ProgressBarSink>(ProgressBar1);
    // The core gets a plain pointer; the dialog owns the sink and has to keep it while work can
    // report progress.
    m_core->Progress = m_progress.get();
    m_core->OnStatus = [this](const QString& t) {
        Status->setText(t);
        // Lets the label repaint during long work on this thread. User input is held back, so a
        // click cannot start a second change inside the first.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };

    Aggiungi = new QPushButton(plat::txt("TAddColonneDlg.Aggiungi", "Aggiungi"), this);
    AggiungiRegola
        = new QPushButton(plat::txt("TAddColonneDlg.AggiungiRegola", "Aggiungi come regola"), this);
    Rimuovi = new QPushButton(plat::txt("TAddColonneDlg.Rimuovi", "Rimuovi Campo"), this);
    Rimuovi->setEnabled(false);
    Annulla = new QPushButton(plat::txt("TAddColonneDlg.Annulla", "Annulla"), this);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter in an input line would
    // then press one and change the table.
    for (QPushButton* b : { Aggiungi, AggiungiRegola, Rimuovi, Annulla })
        b->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(plat::txt("TAddColonneDlg.LabelNome", "Nome"), Nome);
    form->addRow(plat::txt("TAddColonneDlg.LabelTipo", "Tipo"), Tipo);
    form->addRow(LabelSize, Dimensione);
    form->addRow(QString(), Richiesto);
    form->addRow(plat::txt("TAddColonneDlg.LabelDefault", "Default Value"), DefaultValue);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(LabelSQL);
    left->addWidget(SQL, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(plat::txt("TAddColonneDlg.LabelCampi", "Campi disponibili"), this));
    right->addWidget(CampiDisponibili, 1);
    right->addWidget(Rimuovi);
    auto* upper = new QHBoxLayout;
    upper->addLayout(left, 3);
    upper->addLayout(right, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Aggiungi);
    buttons->addWidget(AggiungiRegola);
    buttons->addStretch(1);
    buttons->addWidget(Annulla);
    auto* top = new QVBoxLayout(this);
    top->addLayout(upper, 1);
    top->addWidget(Status);
    top->addWidget(ProgressBar1);
    top->addLayout(buttons);
    resize(640, 420);

    // The path is read once, and the visibility set here stands for it from now on.
    const bool database = m_core->StoragePath() == TAddColonneCore::Path::Database;
    LabelSQL->setVisible(database);
    SQL->setVisible(database);
    fillFields();
    UpdatePreview();

    connect(Nome, &QLineEdit::textChanged, this, &TAddColonneDlg::UpdatePreview);
    connect(Dimensione, &QLineEdit::textChanged, this, &TAddColonneDlg::UpdatePreview);
    connect(DefaultValue, &QLineEdit::textChanged, this, &TAddColonneDlg::UpdatePreview);
    connect(Richiesto, &QCheckBox::toggled, this, &TAddColonneDlg::UpdatePreview);
    connect(Tipo, &QComboBox::currentIndexChanged, this, &TAddColonneDlg::typeChanged);
    // There is nothing to remove until a field has been clicked; each refill of the list takes
    // this back through change().
    connect(
        CampiDisponibili, &QListWidget::itemClicked, this, [this] { Rimuovi->setEnabled(true); });
    connect(Aggiungi, &QPushButton::clicked, this, &TAddColonneDlg::AggiungiClick);
    connect(AggiungiRegola, &QPushButton::clicked, this, &TAddColonneDlg::AggiungiRegolaClick);
    connect(Rimuovi, &QPushButton::clicked, this, &TAddColonneDlg::RimuoviClick);
    connect(Annulla, &QPushButton::clicked, this, &QDialog::reject);
}

TAddColonneDlg::~TAddColonneDlg()
{
    // The callback captures this dialog, so it is detached before the members and widgets are
    // destroyed.
    m_core->OnStatus = nullptr;
}

void TAddColonneDlg::fillFields()
{
    CampiDisponibili->clear();
    CampiDisponibili->addItems(m_core->AvailableFields());
}

void TAddColonneDlg::typeChanged()
{
    const bool sized = TAddColonneCore::HasSize(Tipo->currentIndex());
    LabelSize->setVisible(sized);
    Dimensione->setVisible(sized);
    // A type without a size passes 0 to the core, not a number left over in the hidden box.
    if (!sized)
        Dimensione->setText(QStringLiteral("0"));
    // Called directly because setText() emits no signal when the text is already 0, and the type
    // itself has changed in either case.
    UpdatePreview();
}

void TAddColonneDlg::UpdatePreview()
{
    // isHidden() reports the box's own setting. isVisible() would also be false before the dialog
    // is shown, and the constructor's first preview would be lost.
    if (SQL->isHidden())
        return;
    try {
        // Replaces the whole text, so a statement edited by hand is lost as soon as an input
        // changes.
        SQL->setText(m_core->PreviewSQL(Nome->text(), Tipo->currentIndex(), DefaultValue->text(),
            Richiesto->isChecked(), Dimensione->text()));
    } catch (const plat::Error&) {
        // A size being typed (empty) has no statement yet.
        SQL->setText(QString());
    }
}

// Runs one change to the table. The button that started it, the close button and the grid stay
// disabled meanwhile, and the field list is read again whether the work succeeded or failed.
void TAddColonneDlg::change(const std::function<void()>& work, QPushButton* disabled)
{
    disabled->setEnabled(false);
    Annulla->setEnabled(false);
    if (m_grid)
        m_grid->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    try {
        work();
    } catch (const plat::Error& e) {
        // Kept rather than shown at once, so that the message appears after the wait cursor is
        // gone and the controls are back.
        error = e.message();
    }
    QApplication::restoreOverrideCursor();
    fillFields();
    Status->clear();
    ProgressBar1->reset();
    // Rimuovi stays disabled: the list has just been refilled and nothing in it is selected. The
    // two add buttons come back for the next field.
    disabled->setEnabled(disabled != Rimuovi);
    Annulla->setEnabled(true);
    if (m_grid) {
        m_grid->setEnabled(true);
        m_grid->Optimize();
    }
    UpdatePreview();
    if (!error.isEmpty())
        plat::Ui::instance().error(error);
}

void TAddColonneDlg::AggiungiClick()
{
    change(
        [this] {
            // The text of the box is passed as it stands, so the user's edits to the statement
            // reach the core. With the box hidden an empty string goes instead.
            m_core->Add(Nome->text(), Tipo->currentIndex(), Dimensione->text(),
                Richiesto->isChecked(), DefaultValue->text(),
                SQL->isHidden() ? QString() : SQL->text());
        },
        Aggiungi);
}

void TAddColonneDlg::AggiungiRegolaClick()
{
    change(
        [this] {
            // Takes the same inputs as a plain add; only the core call differs.
            m_core->AddAsRule(Nome->text(), Tipo->currentIndex(), Dimensione->text(),
                Richiesto->isChecked(), DefaultValue->text(),
                SQL->isHidden() ? QString() : SQL->text());
        },
        AggiungiRegola);
}

void TAddColonneDlg::RimuoviClick()
{
    QListWidgetItem* item = CampiDisponibili->currentItem();
    // An item can be current without being selected, so both are checked. With no selection the
    // core is called with an empty name.
    const QString name = item && item->isSelected() ? item->text() : QString();
    change([this, name] { m_core->Remove(name); }, Rimuovi);
}
