/*
 * Builds a two-page dialog for OAuth client data or an API key and turns the typed fields into
 * parameter lines. Each page has its own cancel, PARAMS and confirm buttons, and the page-specific
 * handlers lead into the shared confirm() and editParams() with a flag for the page. editParams()
 * keeps an accepted grid edit in m_gridEdit, which confirm() hands on when it builds the final
 * lines. Importer, ParamList, ParamEditor and SchemeKind are set from outside, and the first three
 * may stay unset.
 */
#include "web/ui/TOaut2Form.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "web/core/OAuth2Params.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The hint becomes tooltip and placeholder, not text, so a field the user leaves alone reads as an
// empty string.
QLineEdit* edit(QWidget* parent, const char* name, const QString& hint, bool secret)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setToolTip(hint);
    e->setPlaceholderText(hint);
    if (secret)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

// Auto-default is switched off because push buttons in a QDialog have it on, and Enter in a text
// field would then press one of them.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TOaut2Form::TOaut2Form(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TOaut2Form"));
    setWindowTitle(plat::txt("TOaut2Form", "OAuth 2.0 or APIKey Config"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    Edit1 = edit(TabSheet1, "Edit1", plat::txt("TOaut2Form_Edit1", "ID client"), false);
    Edit2 = edit(TabSheet1, "Edit2", plat::txt("TOaut2Form_Edit2", "Client secret"), true);
    Edit3 = edit(TabSheet1, "Edit3", QStringLiteral("http://127.0.0.1:50034/callback"), false);
    auto* oauthForm = new QFormLayout;
    oauthForm->addRow(plat::txt("TOaut2Form_Edit1", "ID client"), Edit1);
    oauthForm->addRow(plat::txt("TOaut2Form_Edit2", "Client secret"), Edit2);
    oauthForm->addRow(plat::txt("TOaut2Form_Edit3", "URI di reindirizzamento autorizzati"), Edit3);
    Button2 = button(TabSheet1, "Button2", plat::txt("TOaut2Form_Annulla", "Annulla"));
    Button3 = button(TabSheet1, "Button3", QStringLiteral("PARAMS"));
    Button1 = button(TabSheet1, "Button1", QStringLiteral("GETANDREFRESH"));
    auto* oauthButtons = new QHBoxLayout;
    oauthButtons->addWidget(Button2);
    oauthButtons->addStretch(1);
    oauthButtons->addWidget(Button3);
    oauthButtons->addWidget(Button1);
    auto* oauthPage = new QVBoxLayout(TabSheet1);
    oauthPage->addLayout(oauthForm);
    oauthPage->addStretch(1);
    oauthPage->addLayout(oauthButtons);
    PageControl1->addTab(TabSheet1, QStringLiteral("OAuth 2.0"));

    APIKEY = new QWidget(PageControl1);
    APIKEY->setObjectName(QStringLiteral("APIKEY"));
    eAPIKey = edit(APIKEY, "eAPIKey", QStringLiteral("APIKey"), true);
    auto* keyForm = new QFormLayout;
    keyForm->addRow(QStringLiteral("APIKey"), eAPIKey);
    Button4 = button(APIKEY, "Button4", plat::txt("TOaut2Form_Annulla", "Annulla"));
    Button5 = button(APIKEY, "Button5", QStringLiteral("PARAMS"));
    Button6 = button(APIKEY, "Button6", plat::txt("TOaut2Form_Conferma", "Conferma"));
    auto* keyButtons = new QHBoxLayout;
    keyButtons->addWidget(Button4);
    keyButtons->addStretch(1);
    keyButtons->addWidget(Button5);
    keyButtons->addWidget(Button6);
    auto* keyPage = new QVBoxLayout(APIKEY);
    keyPage->addLayout(keyForm);
    keyPage->addStretch(1);
    keyPage->addLayout(keyButtons);
    PageControl1->addTab(APIKEY, QStringLiteral("APIKey"));
    // Has to follow addTab(), since the page is found by its index in the tab widget. The key page
    // starts hidden until the caller asks for it.
    showApiKeyPage(false);

    connect(Button1, &QPushButton::clicked, this, &TOaut2Form::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &TOaut2Form::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button5, &QPushButton::clicked, this, &TOaut2Form::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TOaut2Form::Button6Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    setMinimumWidth(520);
}

void TOaut2Form::showApiKeyPage(bool visible)
{
    PageControl1->setTabVisible(PageControl1->indexOf(APIKEY), visible);
}

bool TOaut2Form::oauthPageActive() const
{
    return PageControl1->currentWidget() == TabSheet1;
}

void TOaut2Form::showEvent(QShowEvent* e)
{
    // ParamEditor is a public member that the caller sets after construction, so the buttons can
    // only be matched to it when the dialog is shown.
    Button3->setEnabled(bool(ParamEditor));
    Button5->setEnabled(bool(ParamEditor));
    QDialog::showEvent(e);
}

// Gives an empty list when there is no importer or the importer has no connection, so callers need
// no check of their own.
QStringList TOaut2Form::connectionLines() const
{
    const plat::Connection* c = Importer ? Importer->GetConnection() : nullptr;
    return c ? c->Params() : QStringList();
}

// Builds all lines before it touches anything, so an error raised while building them leaves
// connection and list unchanged. A plat::Error is shown to the user and skips accept(), which
// keeps the dialog open.
void TOaut2Form::confirm(bool apiKeyPage)
{
    Button1->setEnabled(false);
    try {
        // The entry carries the fields of both pages; the Page value passed along tells which page
        // was confirmed.
        oauth2params::OAuth2Entry entry { Edit1->text(), Edit2->text(), Edit3->text(),
            eAPIKey->text(), SchemeKind };
        const QStringList lines = oauth2params::confirmedLines(
            oauth2params::confirmLines(
                apiKeyPage ? oauth2params::Page::ApiKey : oauth2params::Page::OAuth, entry),
            m_gridEdit ? &*m_gridEdit : nullptr);
        if (plat::Connection* c = Importer ? Importer->GetConnection() : nullptr) {
            // The connection is closed before its parameters are replaced.
            c->Close();
            c->setParams(lines);
        }
        if (ParamList)
            *ParamList = lines;
        accept();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

// Works on a local copy of the lines, so the connection itself is not changed here. The test for
// an editor is still needed although the buttons are disabled without one, because the click
// handlers are public and calling an empty std::function throws.
void TOaut2Form::editParams(bool apiKeyPage)
{
    if (!ParamEditor)
        return;
    oauth2params::OAuth2Entry entry { Edit1->text(), Edit2->text(), Edit3->text(), eAPIKey->text(),
        SchemeKind };
    // An earlier accepted edit takes precedence over the connection's lines. Both pages share it,
    // so an edit accepted on one page is the starting point on the other.
    QStringList lines = m_gridEdit ? *m_gridEdit : connectionLines();
    lines << oauth2params::paramsLines(
        apiKeyPage ? oauth2params::Page::ApiKey : oauth2params::Page::OAuth, entry);
    // Runs after the lines are joined, so it covers the connection's lines as well as the page's,
    // and before the editor receives them.
    oauth2params::dropRefreshToken(lines);
    // The editor changes the lines in place; when it returns false they are dropped and the
    // previous accepted edit, if there was one, stays.
    if (ParamEditor(lines))
        m_gridEdit = lines;
}

void TOaut2Form::Button1Click()
{
    confirm(false);
}

void TOaut2Form::Button6Click()
{
    confirm(true);
}

void TOaut2Form::Button3Click()
{
    editParams(false);
}

void TOaut2Form::Button5Click()
{
    editParams(true);
}
