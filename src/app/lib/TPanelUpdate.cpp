/*
 * Builds a strip that stays hidden until the version check reports something newer. CheckUpdate()
 * hands over to m_check, whose updateAvailable signal leads to offer(), which fills the strip from
 * versionFile() and shows it; Avvio() reads the same record again on the click. The address of the
 * version file and any other CurVersion therefore have to be set before CheckUpdate().
 */
#include "app/lib/TPanelUpdate.h"

#include "app/core/UpdateCheck.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The setup's address when it is one a browser may be sent to.
QUrl webAddress(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return {};
    return url;
}

} // namespace

TPanelUpdate::TPanelUpdate(QWidget* parent)
    : QFrame(parent)
    , m_check(new UpdateCheck(this))
    , m_label(new QLabel(this))
    , m_where(new QLabel(this))
    , m_update(new QPushButton(this))
    , m_cancel(new QPushButton(this))
{
    setObjectName(QStringLiteral("PanelUpdate1"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    QFont big = m_label->font();
    big.setPointSize(20);
    m_label->setFont(big);
    m_where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_update);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(m_label);
    layout->addWidget(m_where);
    layout->addLayout(buttons);
    m_check->CurVersion = UpdateCheck::programVersion();
    connect(m_check, &UpdateCheck::OnMessage, this, &TPanelUpdate::OnMessage);
    connect(m_check, &UpdateCheck::updateAvailable, this, &TPanelUpdate::offer);
    connect(m_update, &QPushButton::clicked, this, &TPanelUpdate::Avvio);
    connect(m_cancel, &QPushButton::clicked, this, &TPanelUpdate::Annulla);
    connect(
        &plat::Lang::instance(), &plat::Lang::languageChanged, this, &TPanelUpdate::ChangeLinguage);
    // The labels and buttons were created without text, so this first call fills them; later calls
    // come from languageChanged.
    ChangeLinguage();
    // An explicit hide keeps the strip hidden when its parent is shown; offer() is what brings it
    // up.
    hide();
}

TPanelUpdate::~TPanelUpdate() = default;

QString TPanelUpdate::CurVersion() const
{
    return m_check->CurVersion;
}

void TPanelUpdate::setCurVersion(const QString& version)
{
    m_check->CurVersion = version;
}

void TPanelUpdate::setFileVersionHttp(const QString& address)
{
    m_check->FileVersionHttp = address;
}

void TPanelUpdate::CheckUpdate()
{
    m_check->CheckUpdate();
}

void TPanelUpdate::ChangeLinguage()
{
    m_label->setText(
        plat::Lang::tr(QStringLiteral("IDS_AGG1"), QStringLiteral("Disponibile aggiornamento..")));
    m_update->setText(plat::Lang::tr(QStringLiteral("IDS_AGG2"), QStringLiteral("Aggiorna")));
    m_cancel->setText(plat::Lang::tr(QStringLiteral("IDS_AGG3"), QStringLiteral("Annulla")));
}

void TPanelUpdate::offer()
{
    const VersionFile& f = m_check->versionFile();
    const QUrl url = webAddress(f.SetupAddress);
    QString where = plat::txt("TPanelUpdate_Version", "Version ") + f.NewVersion.trimmed();
    if (!url.isEmpty())
        where += QStringLiteral(": ") + url.toString();
    m_where->setText(where);
    // A manual update needs no address, because Avvio() then shows a text instead of opening the
    // browser.
    m_update->setEnabled(f.ManualUpdate || !url.isEmpty());
    show();
}

void TPanelUpdate::Avvio()
{
    const VersionFile& f = m_check->versionFile();
    // Manual wins over the address: even with a usable one, no browser is opened.
    if (f.ManualUpdate) {
        plat::Ui::instance().inform(plat::txt("TPanelUpdate_Manual",
            "The new version is available!!\n"
            "Unistall and download the new version from the site"));
        return;
    }
    const QUrl url = webAddress(f.SetupAddress);
    if (!url.isEmpty())
        QDesktopServices::openUrl(url);
}

void TPanelUpdate::Annulla()
{
    hide();
}
