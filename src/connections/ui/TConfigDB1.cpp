/*
 * Edits a remote database profile as a list of parameter lines plus two keys, and writes it as the
 * active or a named profile. m_lines is the working copy: reload and the parameter editor replace
 * it through setLines, the memo shows a masked rendering of it, and save writes it. The keys live
 * apart from the lines in m_keyWrite and m_keyRead, and text typed in their boxes takes precedence
 * until a save succeeds.
 */
#include "connections/ui/TConfigDB1.h"

#include "connections/ui/SelectionWidgets.h"
#include "endpoints/core/TRemoteDBConfig.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/WaitCursor.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using plat::txt;
using plat::WaitCursor;

// The connection belongs to the caller and may be null, which is why each use tests it. The keys
// start from those in config, and reload hands both to CheckApyKey along with the profile's lines.
TConfigDB1::TConfigDB1(TRemoteDBConfig& config, plat::Connection* connection, QWidget* parent)
    : QDialog(parent)
    , m_config(config)
    , m_connection(connection)
    , m_keyWrite(config.ApyKey)
    , m_keyRead(config.ApyKeyRead)
{
    setObjectName(QStringLiteral("TConfigDB1"));
    setWindowTitle(txt("TConfigDB1.Caption", "Configurazione connessione"));
    Button1 = new QPushButton(txt("TConfigDB1.Button1", "Configura Connessione"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Label1 = new QLabel(plat::txt("TConfigDB1_ApyKeyReadWrite", "ApyKey Read/write"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label2 = new QLabel(plat::txt("TConfigDB1_ApyKeyRead", "ApyKey Read"), this);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    for (QLineEdit* e : { Edit1, Edit2 })
        e->setEchoMode(QLineEdit::Password);
    Button2 = new QPushButton(txt("TConfigDB1.Button2", "Salva come profilo"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(txt("TConfigDB1.Button3", "Salve e attiva profilo"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(plat::txt("TConfigDB1_Cancel", "Cancel"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    // Keeps Enter in a key box from pressing a button, as push buttons in a dialog are otherwise
    // auto-default.
    for (QPushButton* b : { Button1, Button2, Button3, Button4 })
        b->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(Button1);
    top->addStretch();
    auto* keys = new QGridLayout;
    keys->addWidget(Label1, 0, 0);
    keys->addWidget(Edit1, 0, 1);
    keys->addWidget(Label2, 1, 0);
    keys->addWidget(Edit2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button2);
    buttons->addStretch();
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(Memo1, 1);
    root->addLayout(keys);
    root->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TConfigDB1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TConfigDB1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TConfigDB1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 420);

    // The key placeholders are set last because reload can change the keys they describe. Without
    // an active profile the lines start empty and the keys are those of the config.
    m_config.EnsureFolder();
    if (QFileInfo::exists(m_config.ActiveProfile()))
        reload();
    showKeyState();
}

TConfigDB1::~TConfigDB1()
{
    // The connection is closed but not deleted: the caller still owns it and gets it back closed.
    if (m_connection)
        m_connection->Close();
}

// Replaces the working lines and redraws the memo, so the two stay in step as long as changes to
// m_lines go through here.
void TConfigDB1::setLines(const QStringList& lines)
{
    m_lines = lines;
    showLines();
}

void TConfigDB1::reload()
{
    QStringList lines = TRemoteDBConfig::LoadLines(m_config.ActiveProfile());
    m_config.CheckApyKey(lines, &m_keyRead, &m_keyWrite);
    setLines(lines);
}

// Builds a separate list for display. No method here reads the memo back, so masked text can't end
// up in a saved profile.
void TConfigDB1::showLines()
{
    QStringList shown;
    TRemoteDBConfig::CheckLoadConfig(m_lines, &shown, true);
    Memo1->setPlainText(shown.join(QLatin1Char('\n')));
}

// Describes the kept keys, not the text being typed, so it must run again whenever m_keyWrite or
// m_keyRead has changed.
void TConfigDB1::showKeyState()
{
    const QString kept = txt("TConfigDB1.KeyKept", "Chiave salvata: vuoto per mantenerla");
    const QString none = txt("TConfigDB1.NoKey", "Nessuna chiave");
    Edit1->setPlaceholderText(m_keyWrite.isEmpty() ? none : kept);
    Edit2->setPlaceholderText(m_keyRead.isEmpty() ? none : kept);
}

QString TConfigDB1::KeyWrite() const
{
    return Edit1->text().isEmpty() ? m_keyWrite : Edit1->text();
}

QString TConfigDB1::KeyRead() const
{
    return Edit2->text().isEmpty() ? m_keyRead : Edit2->text();
}

// Starts from the active profile on disk whenever there is one, so lines edited earlier but not
// saved to it are replaced. Without that file the current m_lines are the starting point.
void TConfigDB1::Button1Click()
{
    WaitCursor wait;
    if (QFileInfo::exists(m_config.ActiveProfile()))
        reload();
    QStringList lines = m_lines;
    if (m_connection) {
        // The connection is closed and given the current lines before the editor opens; accepted
        // changes are passed to it again below. On cancel it keeps the current lines, and m_lines
        // is not touched.
        m_connection->Close();
        m_connection->setParams(lines);
    }
    if (!selection::editParameterLines(this, QString(), lines))
        return;
    if (m_connection)
        m_connection->setParams(lines);
    setLines(lines);
}

// Writes the working lines with the keys in effect and returns whether that worked. On failure the
// key boxes keep their text, and the callers neither report success nor close the window.
bool TConfigDB1::save(const QString& path)
{
    bool encrypted = false;
    try {
        m_config.SaveProfile(path, m_lines, encrypted, KeyRead(), KeyWrite());
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return false;
    }
    // The typed keys must be taken over before the boxes are cleared: with "new" typed over "old",
    // clearing first would make KeyWrite return "old" again.
    m_keyWrite = KeyWrite();
    m_keyRead = KeyRead();
    Edit1->clear();
    Edit2->clear();
    showKeyState();
    showLines();
    return true;
}

void TConfigDB1::Button2Click()
{
    const std::optional<QString> name
        = plat::Ui::instance().inputText(txt("TConfigDB1.Prompt", "Inserire il nome"),
            QStringLiteral("Name"), txt("TConfigDB1.PromptCaption", "Nome profilo"));
    const QString path = m_config.NamedProfile(name ? *name : QStringLiteral("Name"));
    // An empty path is how NamedProfile refuses a name; nothing has been written at this point.
    if (path.isEmpty()) {
        plat::Ui::instance().warn(txt("TConfigDB1.BadName",
            "Nome profilo non valido: indicare un nome senza cartelle né caratteri di controllo"));
        return;
    }
    // The window stays open and the keys in m_config stay as they were, because a named profile is
    // stored without being activated.
    if (save(path))
        plat::Ui::instance().inform(txt("TConfigDB1.Saved", "Profilo salvato"));
}

void TConfigDB1::Button3Click()
{
    // By now save has moved any typed keys into m_keyWrite and m_keyRead, so the config receives
    // the same keys that were written to the active profile.
    if (save(m_config.ActiveProfile())) {
        m_config.ApyKey = m_keyWrite;
        m_config.ApyKeyRead = m_keyRead;
        accept();
    }
}
