/*
 * Lets the user edit, test and save the connection profile of a remote database. The constructor
 * picks the kind from the active profile and ShowKind fills the boxes, from that profile or from
 * the kind's defaults. connectionLines turns the boxes back into parameter lines, and testing,
 * saving and the parameter editor all start from those lines. m_storedPassword holds the profile's
 * password while its box stays empty, and m_filling tells the combo's handler that the code, not
 * the user, is changing the selection.
 */
#include "connections/ui/TConfigDB.h"

#include "connections/ui/SelectionWidgets.h"
#include "endpoints/core/TRemoteDBConfig.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/WaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

using plat::txt;
using plat::WaitCursor;

TConfigDB::TConfigDB(TRemoteDBConfig& config, QWidget* parent)
    : QDialog(parent)
    , m_config(config)
{
    setObjectName(QStringLiteral("TConfigDB"));
    setWindowTitle(plat::txt("TConfigDB_DBConfig", "DB Config"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(TRemoteDBConfig::KindNames());
    LabelHint = new QLabel(this);
    LabelHint->setWordWrap(true);
    EditDatabase = new QLineEdit(this);
    EditDatabase->setObjectName(QStringLiteral("EditDatabase"));
    ButtonBrowse = new QToolButton(this);
    ButtonBrowse->setText(QStringLiteral(".."));
    EditUser = new QLineEdit(this);
    EditUser->setObjectName(QStringLiteral("EditUser"));
    EditPassword = new QLineEdit(this);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    ButtonAdvanced = new QToolButton(this);
    ButtonAdvanced->setText(QStringLiteral(".."));
    ButtonAdvanced->setToolTip(plat::txt("TConfigDB_Avanzato", "Avanzato.."));
    ButtonTest = new QPushButton(plat::txt("TConfigDB_Test", "Test"), this);
    ButtonTest->setObjectName(QStringLiteral("ButtonTest"));
    Tables = new QStringListModel(this);
    GridTables = new QListView(this);
    GridTables->setObjectName(QStringLiteral("GridTables"));
    GridTables->setModel(Tables);
    // QStringListModel items are editable by default; without this a double click would let the
    // user retype a table name.
    GridTables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridTables->hide();
    ButtonApply = new QPushButton(txt("TConfigDB.Apply", "Applica"), this);
    ButtonApply->setObjectName(QStringLiteral("ButtonApply"));
    ButtonCancel = new QPushButton(txt("TConfigDB.Cancel", "Annulla"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    // Push buttons in a QDialog are auto-default, so Enter in one of the line edits would
    // otherwise press one of them, for instance starting a test while the user is still typing.
    for (QPushButton* b : { ButtonTest, ButtonApply, ButtonCancel })
        b->setAutoDefault(false);

    auto* database = new QHBoxLayout;
    database->addWidget(EditDatabase, 1);
    database->addWidget(ButtonBrowse);
    auto* params = new QHBoxLayout;
    params->addWidget(Memo1, 1);
    params->addWidget(ButtonAdvanced, 0, Qt::AlignTop);
    auto* form = new QFormLayout;
    form->addRow(txt("TConfigDB.Kind", "Tipo Database"), ComboBox1);
    form->addRow(QString(), LabelHint);
    form->addRow(plat::txt("TConfigDB_DatabaseName", "DatabaseName"), database);
    form->addRow(plat::txt("TConfigDB_UserName", "User Name"), EditUser);
    form->addRow(plat::txt("TConfigDB_Password", "Password"), EditPassword);
    form->addRow(txt("TConfigDB.Params", "Altri parametri"), params);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonTest);
    buttons->addStretch();
    buttons->addWidget(ButtonApply);
    buttons->addWidget(ButtonCancel);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addWidget(GridTables, 1);
    root->addLayout(buttons);

    // Connected after the items are added, so filling the combo above does not run ShowKind before
    // the other widgets exist.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            ShowKind();
    });
    connect(ButtonBrowse, &QToolButton::clicked, this, &TConfigDB::BrowseClick);
    connect(ButtonAdvanced, &QToolButton::clicked, this, &TConfigDB::AdvancedClick);
    connect(ButtonTest, &QPushButton::clicked, this, &TConfigDB::TestClick);
    connect(ButtonApply, &QPushButton::clicked, this, &TConfigDB::ApplyClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 460);

    m_config.EnsureFolder();
    // Index 0 is the choice when no active profile exists; otherwise the kind is worked out from
    // the profile's own lines.
    int kind = 0;
    if (QFileInfo::exists(m_config.ActiveProfile()))
        kind = TRemoteDBConfig::KindOfLines(TRemoteDBConfig::LoadLines(m_config.ActiveProfile()));
    // The guard and the explicit ShowKind give exactly one fill in each case. The combo already
    // stands at 0 after addItems, so setting 0 emits no signal and the call is needed; setting 2
    // does emit one, and without the guard the fields would be loaded twice.
    m_filling = true;
    ComboBox1->setCurrentIndex(kind);
    m_filling = false;
    ShowKind();
}

TConfigDB::~TConfigDB()
{
    // The connection exists only once a test has been run, and a successful test leaves it open
    // until here or until the next test.
    if (m_connection)
        m_connection->Close();
}

int TConfigDB::Kind() const
{
    // The combo index is itself the kind number, so the order of KindNames must match the cases in
    // ShowKind and the numbers that KindOfLines and KindOfDriver return.
    return ComboBox1->currentIndex();
}

void TConfigDB::showFields(const QString& database, const QString& user, const QStringList& params)
{
    EditDatabase->setText(database);
    EditUser->setText(user);
    Memo1->setPlainText(params.join(QLatin1Char('\n')));
}

// Refills every box for the selected kind, so text typed for the previous kind is dropped.
// AdvancedClick therefore moves the combo without coming through here.
void TConfigDB::ShowKind()
{
    const int kind = Kind();
    // A file chooser makes sense for the kinds addressed by a database file, 0 and 1, and is also
    // offered when nothing is selected; kinds 2 and 3 hide it.
    ButtonBrowse->setVisible(kind == 0 || kind == 1 || kind < 0);
    switch (kind) {
    case 0:
        LabelHint->setText(plat::txt("TConfigDB_HintFirebirdServer",
            "Percorso file Calpurna.FDB (servername:DriveLetter:\\"
            "filesystem-path\\database-file)"));
        break;
    case 1:
        LabelHint->setText(
            plat::txt("TConfigDB_PercorsoFileCalpurnaIB", "Percorso file Calpurna.IB"));
        break;
    case 2:
        LabelHint->setText(plat::txt("TConfigDB_OraSrv1521OrclHOSTPORTASERVICENAME",
            "OraSrv:1521/orcl <HOST>:<PORTA>/<SERVICE_NAME>"));
        break;
    case 3:
        LabelHint->clear();
        break;
    default:
        LabelHint->setText(
            plat::txt("TConfigDB_PercorsoFileCalpurnaFDB", "Percorso file Calpurna.FDB"));
        break;
    }
    // Cleared before the profile is looked at, so that a password remembered for one kind can't be
    // used by connectionLines for another.
    m_storedPassword.clear();
    EditPassword->clear();
    EditPassword->setPlaceholderText(QString());
    QStringList lines;
    TRemoteDBConfig::KindFields f;
    bool fromProfile = false;
    // The profile counts only if it is of the selected kind. With a profile of kind 0, choosing 2
    // shows the defaults of kind 2, and going back to 0 reads the profile again.
    if (QFileInfo::exists(m_config.ActiveProfile()) && kind >= 0
        && TRemoteDBConfig::KindOfLines(TRemoteDBConfig::LoadLines(m_config.ActiveProfile()))
            == kind) {
        // If loading fails, the error is shown and fromProfile stays false, so the boxes fall back
        // to the kind's defaults.
        try {
            f = m_config.LoadKindProfile(&lines);
            fromProfile = true;
        } catch (const plat::Error& e) {
            plat::Ui::instance().error(e.message());
        }
    }
    if (fromProfile) {
        // The stored password stays behind the box: typed again, it is replaced.
        m_storedPassword = f.password;
        if (!f.password.isEmpty())
            EditPassword->setPlaceholderText(
                txt("TConfigDB.Kept", "Password salvata: vuoto per mantenerla"));
    } else {
        // A default password goes into the box itself, unlike a stored one, so connectionLines
        // picks it up as if it had been typed.
        f = TRemoteDBConfig::Defaults(kind);
        EditPassword->setText(f.password);
    }
    showFields(f.database, f.user, f.params);
}

QStringList TConfigDB::connectionLines() const
{
    TRemoteDBConfig::KindFields f;
    f.database = EditDatabase->text();
    f.user = EditUser->text();
    // An empty box stands for the stored password: with "abc" stored, an empty box yields "abc"
    // and typing "xyz" yields "xyz". Without a stored password the result is empty.
    f.password = EditPassword->text().isEmpty() ? m_storedPassword : EditPassword->text();
    f.params = selection::memoLines(Memo1);
    return TRemoteDBConfig::LinesOfFields(f);
}

// Saves the same lines that a test would use, converted back to fields. When saving fails the
// window stays open with everything as typed, so the user can correct it and try again.
void TConfigDB::ApplyClick()
{
    try {
        m_config.SaveKindProfile(TRemoteDBConfig::FieldsOfLines(connectionLines()));
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return;
    }
    accept();
}

void TConfigDB::BrowseClick()
{
    plat::Ui::FileRequest request;
    request.title = plat::txt("TConfigDB_Collega", "Collega");
    // Kind 1 looks for .IB files; the other kinds look for .FDB files.
    request.filter = Kind() == 1 ? QStringLiteral("InterBase Server|*.IB")
                                 : QStringLiteral("Firebird Server|*.FDB");
    request.fileName = EditDatabase->text();
    // An empty result means that no file was chosen, and the path in the box is kept.
    const QString file = plat::Ui::instance().chooseFile(request);
    if (!file.isEmpty())
        EditDatabase->setText(file);
}

// Connects with what is in the boxes now, without saving it. The old table list is removed first,
// so a failed test can't leave the names of an earlier one on screen.
void TConfigDB::TestClick()
{
    WaitCursor wait;
    Tables->setStringList({});
    GridTables->hide();
    try {
        if (!m_connection)
            m_connection = std::make_unique<plat::Connection>();
        // The connection object is reused between tests, so it is closed before it gets new
        // parameters; the Open below then has to connect with those and not carry on with the
        // earlier session.
        m_connection->Close();
        m_connection->setParams(connectionLines());
        m_connection->Open();
        const QString sql = TRemoteDBConfig::TestQuery(Kind());
        // A kind with an empty test query passes as soon as the connection opens, and the table
        // list stays hidden.
        if (!sql.isEmpty()) {
            plat::Query query(m_connection.get());
            query.Open(sql);
            QStringList names;
            // Names come from the first column and are trimmed, since fixed-width character
            // columns can arrive padded with blanks, which would show up in the list.
            for (query.First(); !query.Eof(); query.Next())
                names << query.Fields(0)->AsString().trimmed();
            query.Close();
            names.sort();
            Tables->setStringList(names);
            GridTables->show();
        }
    } catch (const plat::Error& e) {
        // Any failure, in connecting or in listing, returns here, so the success message below
        // needs both to have worked.
        plat::Ui::instance().error(e.message());
        return;
    }
    plat::Ui::instance().inform(
        plat::txt("TConfigDB_TestEseguitoConSuccesso", "Test eseguito con successo"));
}

void TConfigDB::AdvancedClick()
{
    // The editor receives the password in effect, stored or typed. If the user cancels, only this
    // local copy is discarded and the boxes keep their text.
    QStringList lines = connectionLines();
    if (!selection::editParameterLines(this, QString(), lines))
        return;
    // The edited lines go back into the boxes, which remain the one source for connectionLines. A
    // password changed in the editor stays in its box and so takes precedence over the stored one.
    selection::showConnectionLines(lines, EditDatabase, EditUser, EditPassword, Memo1);
    // The stored password is not put in the box.
    if (!m_storedPassword.isEmpty() && EditPassword->text() == m_storedPassword)
        EditPassword->clear();
    const QString prefix = QStringLiteral("DriverID=");
    // Stays -2 when no line names a driver, and the combo is then left alone. For "DriverID=FB"
    // the prefix is 9 characters long, so "FB" is passed on; if several lines match, the last one
    // decides.
    int kind = -2;
    for (const QString& line : lines)
        if (line.contains(prefix))
            kind = TRemoteDBConfig::KindOfDriver(line.mid(line.indexOf(prefix) + prefix.size()));
    if (kind >= 0) {
        // Guarded because ShowKind would overwrite the values just edited with those of the
        // profile or the defaults.
        m_filling = true;
        ComboBox1->setCurrentIndex(kind);
        m_filling = false;
    }
}
