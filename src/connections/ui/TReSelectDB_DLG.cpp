/*
 * Lets the user repair a database connection by lending this dialog's own combo boxes to the
 * endpoint while it is open. SelectDriver has to follow construction: it saves the endpoint's
 * bindings and change handler, puts the dialog's in their place and fills the fields. After that
 * ChangeDriver adapts the fields to the kind shown, and fillConnectionParams turns them into the
 * lines that both the test and the confirmation try. Confirming hands the values to the endpoint,
 * and done or the destructor gives the saved bindings back through detach.
 */
#include "connections/ui/TReSelectDB_DLG.h"

#include "connections/ui/SelectionWidgets.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/SelectionChoice.h"
#include "endpoints/core/SelectionKinds.h"
#include "endpoints/core/SelectionSettings.h"
#include "endpoints/core/TImporter.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/SecretMask.h"
#include "platform/sys/Folders.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using plat::txt;

// Only builds and wires the widgets; the endpoint is not touched until SelectDriver runs.
TReSelectDB_DLG::TReSelectDB_DLG(TImporter* importer, bool isDest, QWidget* parent)
    : QDialog(parent)
    , Importer(importer)
    , IsDest(isDest ? 1 : 0)
{
    setObjectName(QStringLiteral("TReSelectDB_DLG"));
    setWindowTitle(
        plat::txt("TReSelectDB_DLG_ProbelmiDiConnessioneAlDB", "Probelmi di connessione al DB "));
    auto* root = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* form = new QFormLayout;
    m_cboOrg = new QComboBox(this);
    m_cboOrg->setObjectName(QStringLiteral("cboOrg"));
    // The kind is shown but cannot be changed by the user; only code moves this combo's index.
    m_cboOrg->setEnabled(false);
    form->addRow(plat::txt("TReSelectDB_DLG_SelezionaDriverDB", "Seleziona Driver DB"), m_cboOrg);
    m_odbcLabel = new QLabel(plat::txt("TReSelectDB_DLG_TipoDriverODBC", "Tipo Driver ODBC"), this);
    m_cboODBC = new QComboBox(this);
    m_cboODBC->setObjectName(QStringLiteral("cboODBC"));
    form->addRow(m_odbcLabel, m_cboODBC);
    m_dbLabel = new QLabel(plat::txt("TReSelectDB_DLG_DatabaseName", "Database Name"), this);
    m_dbLabel->setObjectName(QStringLiteral("DatabaseName"));
    auto* dbRow = new QHBoxLayout;
    m_EDBase = new QLineEdit(this);
    m_EDBase->setObjectName(QStringLiteral("EDBase"));
    m_BSelect = new QPushButton(QStringLiteral(".."), this);
    m_BSelect->setObjectName(QStringLiteral("BSelect"));
    m_BSelect->setMaximumWidth(32);
    dbRow->addWidget(m_EDBase);
    dbRow->addWidget(m_BSelect);
    form->addRow(m_dbLabel, dbRow);
    left->addLayout(form);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    auto* pf = new QFormLayout(m_panel);
    pf->setContentsMargins(0, 0, 0, 0);
    m_EUser = new QLineEdit(m_panel);
    m_EUser->setObjectName(QStringLiteral("EUser"));
    m_EPass = new QLineEdit(m_panel);
    m_EPass->setObjectName(QStringLiteral("EPass"));
    m_EPass->setEchoMode(QLineEdit::Password);
    m_Params = new QPlainTextEdit(m_panel);
    m_Params->setObjectName(QStringLiteral("Params"));
    m_Params->setMaximumHeight(80);
    m_ListBox1 = new QListWidget(m_panel);
    m_ListBox1->setObjectName(QStringLiteral("ListBox1"));
    m_ListBox1->setMaximumHeight(90);
    auto* buttons = new QHBoxLayout;
    auto* test = new QPushButton(plat::txt("TReSelectDB_DLG_Test", "Test"), m_panel);
    test->setObjectName(QStringLiteral("Button3"));
    auto* params = new QPushButton(plat::txt("TReSelectDB_DLG_Parametri", "Parametri"), m_panel);
    params->setObjectName(QStringLiteral("Button4"));
    buttons->addWidget(params);
    buttons->addWidget(test);
    buttons->addStretch();
    pf->addRow(plat::txt("TReSelectDB_DLG_UserName", "User Name"), m_EUser);
    pf->addRow(plat::txt("TReSelectDB_DLG_Password", "Password"), m_EPass);
    pf->addRow(plat::txt("TReSelectDB_DLG_AltriParametri", "Altri parametri"), m_Params);
    pf->addRow(buttons);
    pf->addRow(m_ListBox1);
    // Hidden until SelectDriver shows it. Button1Click also reads this state: while the panel is
    // hidden it skips the trial connection.
    m_panel->setVisible(false);
    left->addWidget(m_panel);
    left->addStretch();
    auto* ok = new QPushButton(plat::txt("TReSelectDB_DLG_Conferma", "Conferma"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    auto* cancel = new QPushButton(plat::txt("TReSelectDB_DLG_Annulla", "Annulla"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    auto* end = new QHBoxLayout;
    end->addStretch();
    end->addWidget(ok);
    end->addWidget(cancel);
    left->addLayout(end);
    root->addLayout(left, 3);
    m_help = new QPlainTextEdit(this);
    m_help->setObjectName(QStringLiteral("Memo1"));
    m_help->setReadOnly(true);
    root->addWidget(m_help, 2);

    connect(ok, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(test, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(params, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(m_BSelect, &QPushButton::clicked, this, [this] { BSelectClick(); });

    // The endpoint receives these two as raw pointers while the dialog keeps ownership, so they
    // must outlive the time between SelectDriver and detach.
    m_kindBinding = std::make_unique<ComboChoiceList>(m_cboOrg);
    m_odbcBinding = std::make_unique<ComboChoiceList>(m_cboODBC);
}

TReSelectDB_DLG::~TReSelectDB_DLG()
{
    // The bindings are members and are destroyed only after this body, so the endpoint stops
    // pointing at them first. When done has already run, m_attached is false and this does
    // nothing.
    detach();
}

void TReSelectDB_DLG::SelectDriver(const QString& kindCode, const QString& mappingName,
    const QStringList& connectionParams, const QStringList& paramLines, const QString& odbcDriver)
{
    TImporter& e = *Importer;
    // Saved before anything is replaced, because detach restores exactly these three. A second
    // call without a detach in between would save the dialog's own bindings as the previous ones.
    m_prevKinds = e.GetOrgDriver();
    m_prevOdbc = e.Driver;
    m_prevChange = e.OnChangeDriver;
    m_attached = true;

    bool odbc = false;
    const QString caption = selection::reconnectCaption(kindCode, mappingName, &odbc);
    // The list has to be filled before the caption can be looked up in it. An empty or unknown
    // caption gives index -1, which leaves no kind selected.
    e.FitLista(m_kindBinding.get());
    m_cboOrg->setCurrentIndex(caption.isEmpty()
            ? -1
            : m_cboOrg->findText(caption, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Binding refills the list and selects its first entry, so the index found above is kept and
    // put back afterwards. If the kind was entry 3, SetOrgDriver would leave entry 0 showing
    // without this.
    const int index = m_cboOrg->currentIndex();
    e.SetOrgDriver(m_kindBinding.get());
    e.Driver = m_odbcBinding.get();
    m_cboOrg->setCurrentIndex(index);
    e.DriverChange(this);

    const selection::SplitParams current = selection::splitParams(connectionParams);
    m_EDBase->setText(current.database);
    m_EUser->setText(current.user);
    m_EPass->setText(current.password);
    // The database, user and password already have their own fields, and the driver id is asked
    // from the endpoint when connecting. Leaving these lines in the memo would send them twice:
    // "Port=3306" is kept, "User_Name=bob" is skipped.
    for (const QString& line : paramLines) {
        if (line.contains(QLatin1String("DriverID=")) || line.contains(QLatin1String("Database="))
            || line.contains(QLatin1String("User_Name="))
            || line.contains(QLatin1String("Password=")))
            continue;
        m_Params->appendPlainText(line);
    }
    e.Disconnect();
    // Installed after the fields are filled, so until here the endpoint still had its previous
    // handler. The direct call that follows gives the dialog its first layout.
    e.OnChangeDriver = [this](QObject*) { ChangeDriver(); };
    ChangeDriver();
    // Overrides what ChangeDriver just set from IsDatabase: on opening, the login fields are shown
    // in every case.
    m_panel->setVisible(true);
    // The dialog may not be on screen yet, and isVisible would then be false for all its children.
    // isVisibleTo tells whether the combo would show once the dialog does, which here means that
    // the kind is ODBC.
    if (m_cboODBC->isVisibleTo(this)) {
        const int i = m_cboODBC->findText(odbcDriver, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A driver name that is not in the list keeps the entry already selected.
        if (i >= 0)
            m_cboODBC->setCurrentIndex(i);
        e.DriverODBCChange(this);
    }
}

// Lays the dialog out for the kind shown in the combo; SelectDriver calls it once, and the
// endpoint holds it as its change handler until detach.
void TReSelectDB_DLG::ChangeDriver()
{
    TImporter& e = *Importer;
    const QString caption = m_cboOrg->currentText();
    const bool odbc = caption == QLatin1String("ODBC");
    m_cboODBC->setVisible(odbc);
    m_odbcLabel->setVisible(odbc);
    // A caption with no known kind gives null, and the browse button is then hidden as it is for a
    // kind with nothing to browse.
    const selection::Kind* kind = selection::kindByCaption(caption);
    m_BSelect->setVisible(kind && kind->browse != selection::Browse::None);
    m_panel->setVisible(e.IsDatabase);
    m_help->clear();
    m_dbLabel->setText(e.AsFolder()
            ? plat::txt("TReSelectDB_DLG_OriginFolder", "Cartella con i file dati origine")
            : plat::txt("TReSelectDB_DLG_DatabaseName", "Database Name"));
    const QString file = selection::helpFile(plat::Folders::programDir(),
        plat::Lang::languageNumber(plat::Lang::language()), selection::help(caption).suffix);
    QFile f(file);
    // Without a readable help file the help pane goes and the dialog narrows from 734 to 420
    // pixels; the height is kept.
    if (!file.isEmpty() && f.open(QIODevice::ReadOnly)) {
        m_help->setPlainText(QString::fromUtf8(f.readAll()));
        m_help->setVisible(true);
        resize(734, height());
    } else {
        m_help->setVisible(false);
        resize(420, height());
    }
}

// Builds the one parameter list used by both Button3Click and Button1Click, so what is tested is
// what gets confirmed. Database "db1" and user "bob" give "Database=db1", "User_Name=bob", the
// password line and then the memo's lines; for ODBC the chosen driver is worked in as well.
QStringList TReSelectDB_DLG::fillConnectionParams() const
{
    QStringList p;
    p << QStringLiteral("Database=") + m_EDBase->text()
      << QStringLiteral("User_Name=") + m_EUser->text()
      << QStringLiteral("Password=") + m_EPass->text() << selection::memoLines(m_Params);
    return m_cboODBC->isVisibleTo(this) ? selection::withOdbcDriver(p, m_cboODBC->currentText())
                                        : p;
}

// Tries the connection without closing the dialog or changing the endpoint's parameters; true
// means that it succeeded.
bool TReSelectDB_DLG::Button3Click()
{
    if (m_EDBase->text().isEmpty()) {
        plat::Ui::instance().warn(txt("IDS_SDB5", "Selezionare il database"));
        m_EDBase->setFocus();
        return false;
    }
    const QStringList params = fillConnectionParams();
    m_ListBox1->clear();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        selection::Choice none;
        // The test passes true and lists the lines it gets back; Button1Click passes false and
        // ignores the result.
        m_ListBox1->addItems(selection::tryConnection(Importer->GetDriverID(), params, true, none));
        // Override cursors stack, so each path restores exactly once, and does so before the
        // message box, which would otherwise show the wait cursor.
        QGuiApplication::restoreOverrideCursor();
        plat::Ui::instance().inform(txt("IDS_SDB3", "Connesso con successo"));
        return true;
    } catch (const plat::Error& err) {
        QGuiApplication::restoreOverrideCursor();
        // The error text may quote the connection parameters, the password among them, so their
        // secrets are masked before it is shown.
        plat::Ui::instance().error(plat::maskSecrets(err.message(), params));
        return false;
    }
}

// Goes on only while each step succeeds: a database name, a trial connection, the endpoint taking
// the values, the settings written. A failure at any of them returns false and leaves the dialog
// open with its fields as typed.
bool TReSelectDB_DLG::Button1Click()
{
    if (m_EDBase->text().isEmpty()) {
        plat::Ui::instance().warn(txt("IDS_SDB5", "Selezionare il database"));
        m_EDBase->setFocus();
        return false;
    }
    if (m_panel->isVisibleTo(this)) {
        const QStringList params = fillConnectionParams();
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            selection::Choice none;
            selection::tryConnection(Importer->GetDriverID(), params, false, none);
            QGuiApplication::restoreOverrideCursor();
        } catch (const plat::Error& err) {
            QGuiApplication::restoreOverrideCursor();
            plat::Ui::instance().error(plat::maskSecrets(err.message(), params));
            return false;
        }
    }
    // For ODBC the endpoint is given the driver's name as its last argument, for other kinds the
    // caption of the kind.
    const bool odbc = m_cboODBC->isVisibleTo(this);
    QStringList lines = selection::memoLines(m_Params);
    try {
        // A connection that fails again asks once more; only a confirmed one ends this one.
        if (!Importer->SetParams(m_EDBase->text(), m_EUser->text(), m_EPass->text(), &lines,
                odbc ? m_cboODBC->currentText() : m_cboOrg->currentText()))
            return false;
        // Reached only once the endpoint has taken the values, so a refused connection is not
        // remembered.
        selection::SelectionSettings().writeReconnected(
            IsDest, m_EDBase->text(), m_cboOrg->currentText(), odbc, m_cboODBC->currentText());
    } catch (const plat::Error& err) {
        plat::Ui::instance().error(err.message());
        return false;
    }
    if (Importer->ImportManager)
        Importer->ImportManager->SetStato(spModified);
    // Closing goes through done, so the endpoint is back on its earlier bindings when this
    // returns.
    accept();
    return true;
}

void TReSelectDB_DLG::BSelectClick()
{
    selection::SelectionSettings::ensureFolder();
    const QString remembered = selection::SelectionSettings().startFolder(IsDest);
    QString start;
    // A folder already typed wins over the remembered one. A typed file such as "D:\data\a.mdb" is
    // not a folder, so the remembered one is used; if neither exists, start stays empty.
    if (!m_EDBase->text().isEmpty() && QFileInfo(m_EDBase->text()).isDir())
        start = m_EDBase->text();
    else if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        start = remembered;
    if (Importer->AsFolder()) {
        const QString chosen = plat::Ui::instance().chooseFolder(QString(), start);
        // An empty answer means that nothing was chosen, and the field keeps its text.
        if (!chosen.isEmpty())
            m_EDBase->setText(chosen);
        return;
    }
    plat::Ui::FileRequest r;
    r.title = txt("IDS_SDB1", "Apri file dati");
    r.folder = start;
    r.filter = Importer->FiltroFile;
    r.defaultExt = Importer->TipoFile;
    const QString chosen = plat::Ui::instance().chooseFile(r);
    if (!chosen.isEmpty())
        m_EDBase->setText(chosen);
}

void TReSelectDB_DLG::Button4Click()
{
    // The separate fields and the memo are joined into one list for editing, then spread over the
    // same widgets again. Cancelling the editor returns before any widget is changed.
    QStringList lines = selection::connectionFieldLines(m_EDBase, m_EUser, m_EPass);
    lines << selection::memoLines(m_Params);
    if (!selection::editParameterLines(this, txt("IDS_SDB2", "Imposta parametri"), lines))
        return;
    selection::showConnectionLines(lines, m_EDBase, m_EUser, m_EPass, m_Params);
}

// Accepting and rejecting both pass through here, so either way of closing detaches. It comes
// first because QDialog::done emits finished, and whoever listens should find the endpoint on its
// own bindings.
void TReSelectDB_DLG::done(int result)
{
    detach();
    QDialog::done(result);
}

void TReSelectDB_DLG::detach()
{
    // Makes a second call harmless, as when the destructor follows done, and covers a dialog on
    // which SelectDriver never ran.
    if (!m_attached || !Importer)
        return;
    Importer->SetOrgDriver(nullptr);
    // A selection dialog beneath keeps its own bindings.
    if (m_prevKinds) {
        // Binding refills the list and selects its first entry: the entry it showed is put
        // back, as a program change (the endpoint's kind is not applied again).
        const int shown = m_prevKinds->currentIndex();
        Importer->SetOrgDriver(m_prevKinds);
        m_prevKinds->setCurrentIndex(shown);
    }
    Importer->Driver = m_prevOdbc;
    Importer->OnChangeDriver = m_prevChange;
    m_attached = false;
}
