/*
 * Lets the user write, change or drop a stored procedure by running the text of one SQL editor on
 * the importer's connection. Mode decides on the first show what the editor holds and what the
 * buttons are called: 0 starts from a template, 1 expects the opener's text, 2 proposes a drop
 * statement. Whatever stands in the editor when a button is pressed is what runs, through
 * RunMemoSQL in both cases. Button2Click then closes the window, while EseguiClick keeps it open
 * and goes on to the parameter dialog.
 */
#include "dbobjects/ui/TStoredProcDlg.h"

#include "dbobjects/core/CatalogueReader.h"
#include "dbobjects/core/RoutineParameters.h"
#include "dbobjects/core/RoutineStatements.h"
#include "dbobjects/core/TImportInfo.h"
#include "endpoints/core/TImporter.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Mode is only stored here. The text and the buttons are set in showEvent, so StoredName can still
// be filled in between construction and showing.
TStoredProcDlg::TStoredProcDlg(int mode, TImporter* importer, QWidget* parent)
    : QDialog(parent)
    , Mode(mode)
    , Importer(importer)
{
    setObjectName(QStringLiteral("StoredProcDlg"));
    setWindowTitle(plat::txt("TStoredProcDlg_Caption", "Stored Proc"));

    Panel2 = new QWidget(this);
    auto* nameLabel = new QLabel(plat::txt("TStoredProcDlg_Label1", "ProcName"), Panel2);
    // Used by EseguiClick to look up the parameters. It is not tied to the editor: changing one
    // does not change the other.
    Edit1 = new QLineEdit(QStringLiteral("ProcName"), Panel2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(320);
    SpeedButton1 = new QPushButton(QStringLiteral("?"), Panel2);
    SpeedButton2 = new QPushButton(plat::txt("TStoredProcDlg_SpeedButton2", "Tutor.."), Panel2);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton1->setToolTip(
        plat::txt("TStoredProcDlg_SpeedButton1", "Esempi SQL di stored procedure"));
    for (QPushButton* b : { SpeedButton1, SpeedButton2 }) {
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("QPushButton { color: #b8860b; font-weight: bold; }"));
    }
    auto* top = new QHBoxLayout(Panel2);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(nameLabel);
    top->addWidget(Edit1);
    top->addWidget(SpeedButton1);
    top->addWidget(SpeedButton2);
    top->addStretch();

    Memo1 = new TSynMemoSQL(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setEdgeColumn(2000);
    Memo1->SetImporter(importer);
    BarraSQL1 = new TBarraSQL(this);
    BarraSQL1->SetSynMemo(Memo1);

    Panel4 = new QWidget(this);
    DBGridImport1 = new TDBGridImport(Panel4);
    DBGridImport1->setObjectName(QStringLiteral("DBGridImport1"));
    auto* result = new QVBoxLayout(Panel4);
    result->setContentsMargins(0, 0, 0, 0);
    result->addWidget(DBGridImport1);
    // The result panel takes no room until EseguiClick has run a statement.
    Panel4->setVisible(false);

    Button1 = new QPushButton(plat::txt("TStoredProcDlg_Button1", "Annulla"), this);
    Button2 = new QPushButton(plat::txt("TStoredProcDlg_Button2", "Crea"), this);
    Esegui = new QPushButton(plat::txt("TStoredProcDlg_Esegui", "Esegui"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Esegui->setObjectName(QStringLiteral("Esegui"));
    // Shown only in mode 0. The other modes run their text through Button2.
    Esegui->setVisible(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Esegui);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel2);
    layout->addWidget(BarraSQL1);
    layout->addWidget(Memo1, 3);
    layout->addLayout(buttons);
    layout->addWidget(Panel4, 1);
    resize(900, 620);

    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, &TStoredProcDlg::Button2Click);
    connect(Esegui, &QPushButton::clicked, this, &TStoredProcDlg::EseguiClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TStoredProcDlg::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TStoredProcDlg::SpeedButton2Click);
}

void TStoredProcDlg::SetText(const QString& text)
{
    Memo1->setText(text);
}

QString TStoredProcDlg::Text() const
{
    return Memo1->text();
}

void TStoredProcDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window gets further show events, for example when it is restored after being minimized.
    // Without this flag modes 0 and 2 would then overwrite what the user has typed.
    if (m_shown)
        return;
    m_shown = true;
    Memo1->SetCurrentTable(QString());
    switch (Mode) {
    case 0:
        SetText(routines::newProcedureText());
        Esegui->setVisible(true);
        break;
    case 1:
        // Mode 1 puts no text into the editor, so the opener supplies the source through SetText.
        // The name row is hidden, since only EseguiClick reads it.
        Button2->setText(plat::txt("TStoredProcDlg_Update", "Update"));
        Panel2->setVisible(false);
        break;
    case 2: {
        // The catalogue tells a function from a procedure (and PostgreSQL's overloads); a
        // routine it does not know gets the plain drop of a procedure.
        QString drop;
        // Without an importer or a connection the lookup is skipped, drop stays empty and the
        // plain form below is used.
        if (plat::Connection* c = Importer ? Importer->GetConnection() : nullptr) {
            try {
                const std::vector<catalogue::Routine> found
                    = catalogue::routinesNamed(*c, StoredName);
                // Only a single match is clear enough to name. With two overloads of one name the
                // size is 2, and with an unknown name 0; both leave drop empty rather than
                // choosing a routine for the user.
                if (found.size() == 1)
                    drop = catalogue::dropRoutineStatement(*c, found.front());
            } catch (const plat::Error&) {
                // The plain form below is still a fair proposal the user may edit.
            }
        }
        // With no importer the statement is written with a default SqlSyntax.
        if (drop.isEmpty())
            drop = routines::dropProcedureText(
                Importer ? dbobjects::syntaxOf(*Importer) : plat::SqlSyntax {}, StoredName);
        // Nothing is dropped here. The statement is a proposal that runs only when Button2 is
        // pressed, with any edits made to it.
        SetText(drop);
        Button2->setText(plat::txt("TStoredProcDlg_EliminaProc", "Elimina proc"));
        break;
    }
    default:
        break;
    }
}

// Failures leave this method as exceptions, a lacking connection included, so that both callers
// report them in the same way through their plat::Error handlers.
void TStoredProcDlg::RunMemoSQL()
{
    if (!Importer || !Importer->GetConnection())
        throw plat::DatabaseError(
            plat::txt("TStoredProcDlg_NoConnection", "Nessuna connessione al database"));
    // The whole text of the editor goes out in a single call; this dialog neither splits it nor
    // checks it for being empty.
    TImportInfo::RunStatement(*Importer, Memo1->text());
}

// The window is accepted only after the statement went through. On an error it stays open with the
// text, which can be corrected and run again.
bool TStoredProcDlg::Button2Click()
{
    try {
        RunMemoSQL();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return false;
    }
    accept();
    return true;
}

bool TStoredProcDlg::EseguiClick()
{
    try {
        // The statement runs before the parameters are read because in mode 0 it is normally what
        // creates the procedure; asked earlier, the catalogue would not know it yet.
        RunMemoSQL();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return false;
    }
    // Endpoints of another driver kind skip the parameter dialog, but the result panel still opens
    // below.
    if (Importer && Importer->DriverKind() == endpoint::Driver::Connection
        && Importer->GetConnection()) {
        // The name comes from the edit, not from the SQL text, so it has to match the procedure
        // written in the editor for its parameters to be found.
        const QString name = Edit1->text().trimmed();
        QVariantMap inputs;
        // The cast fixes the type stored in the variant as QObject*; without it the variant would
        // hold a TImporter* under that type's own id.
        inputs.insert(
            QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(Importer)));
        inputs.insert(QStringLiteral("procedure"), name);
        inputs.insert(QStringLiteral("Caption"), QStringLiteral("Stored Proc:") + name);
        // The Qt drivers do not describe a procedure's parameters: the catalogue does.
        QVariantList parameters;
        for (const catalogue::RoutineParameter& p :
            catalogue::routineParameters(*Importer->GetConnection(), name))
            parameters << QVariantMap { { QStringLiteral("name"), p.name },
                { QStringLiteral("type"), p.type }, { QStringLiteral("input"), p.input },
                { QStringLiteral("output"), p.output } };
        inputs.insert(QStringLiteral("parameters"), parameters);
        // The result of the dialog is not used: the statement has already run, so cancelling there
        // takes nothing back and the method still returns true.
        plat::Ui::instance().runDialog(QStringLiteral("TFitsParamQV"), inputs);
    }
    Panel4->setVisible(true);
    return true;
}

// Callers pass the 1-based number, so 4 goes out as 3 and 7 as 6. An accepted choice replaces the
// whole editor text, and a cancelled one leaves it alone.
void TStoredProcDlg::takeExample(int category)
{
    // The library's category input is the 1-based category minus 1.
    const plat::Ui::DialogResult r = plat::Ui::instance().runDialog(QStringLiteral("TREDIDEZE"),
        { { QStringLiteral("category"), category - 1 }, { QStringLiteral("mode"), 0 } });
    if (r.accepted)
        SetText(r.outputs.value(QStringLiteral("SQL")).toString());
}

void TStoredProcDlg::SpeedButton1Click()
{
    takeExample(4);
}

void TStoredProcDlg::SpeedButton2Click()
{
    // 7: "Mostra tutto", every category of the library.
    takeExample(7);
}
