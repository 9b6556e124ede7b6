/*
 * Builds the whole about box once, in its constructor: product title, version, link labels and
 * three read-only text tabs. Texts come from language lookups and the optional link addresses from
 * the settings store, so both are those in force when the dialog is created. The order matters
 * near the end, because the command-line memo must have its text and its font before the dialog's
 * width is measured from them.
 */
#include "app/lib/TInfoDLG.h"

#include "platform/sys/SettingsStore.h"
#include "platform/ui/LangText.h"
#include "web/ui/TWbLabel.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The parent owns the memo, so callers need not delete it. Read-only still lets the user select
// and copy the text.
QPlainTextEdit* readOnlyText(const QString& text, QWidget* parent)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setReadOnly(true);
    memo->setPlainText(text);
    return memo;
}

} // namespace

TInfoDLG::TInfoDLG(const QString& version, const QString& commandLineHelp, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TInfoDLG"));
    setWindowTitle(plat::txt("TInfoDLG", "Info"));
    auto* product = new QLabel(plat::txt("TInfoDLG_Calpurna", "Calpurna"), this);
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    product->setFont(big);
    Version = new QLabel(plat::txt("TInfoDLG_Version", "Version ") + version, this);
    Version->setObjectName(QStringLiteral("Version"));
    // The maker's site (the default site of every link label), and the mail, blog and
    // video addresses where the settings give them.
    auto* links = new QHBoxLayout;
    links->addWidget(
        new TWbLabel(plat::txt("TInfoDLG_Site", "Sito web"), QString(), TURLType::lnHttp, this));
    const plat::SettingsStore store;
    const QString key = weblink::settingsKeyPath();
    struct Extra {
        const char* id;
        const char* italian;
        const char* setting;
        TURLType type;
    };
    // The table holds lookup ids and default words, not translated texts: being static it is built
    // once, while plat::txt runs for each new dialog and so follows a language change.
    static const Extra extras[]
        = { { "TInfoDLG_Mail", "E-mail", "MailAddress", TURLType::lnMailto },
              { "TInfoDLG_Blog", "Blog", "BlogAddress", TURLType::lnHttps },
              { "TInfoDLG_Video", "Video", "VideoAddress", TURLType::lnHttps } };
    for (const Extra& x : extras) {
        const QString address = store.readString(key, QString::fromLatin1(x.setting));
        // A setting that reads as empty adds no label, so the row has between one and four links.
        if (!address.isEmpty())
            links->addWidget(new TWbLabel(plat::txt(x.id, x.italian), address, x.type, this));
    }
    links->addStretch(1);
    auto* tabs = new QTabWidget(this);
    Memo1
        = readOnlyText(plat::txt("TInfoDLG_Memo1",
                           "Calpurna è distribuito così com'è, senza garanzie di alcun tipo. "
                           "L'uso del programma è a rischio dell'utente; l'autore non risponde di "
                           "perdite di dati o di danni derivanti dal suo uso."),
            tabs);
    Memo2 = readOnlyText(
        plat::txt("TInfoDLG_Memo2",
            "Il programma usa: Qt 6 (LGPL 3), SQLite (pubblico dominio), OpenSSL 3 "
            "(Apache 2.0), zlib (licenza zlib), libcurl (licenza curl), QScintilla "
            "(GPL 3), i client di PostgreSQL, MariaDB e Firebird e unixODBC (LGPL)."),
        tabs);
    // The help may carry its own heading; the memo shows it once.
    const QString heading = plat::txt("TInfoDLG_Memo3", "Riga di comando");
    Memo3 = readOnlyText(commandLineHelp.startsWith(heading)
            ? commandLineHelp
            : heading + QStringLiteral("\n\n") + commandLineHelp,
        tabs);
    // The help is a table of forms and meanings: it lines up only in a fixed-width font.
    Memo3->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo3->setObjectName(QStringLiteral("Memo3"));
    // Wrapping would break the columns of the table, so long lines stay whole and scroll sideways
    // if the window is made narrower.
    Memo3->setLineWrapMode(QPlainTextEdit::NoWrap);
    tabs->addTab(Memo1, plat::txt("TInfoDLG_Tab1", "Licenza"));
    tabs->addTab(Memo2, plat::txt("TInfoDLG_Tab2", "Componenti"));
    tabs->addTab(Memo3, plat::txt("TInfoDLG_Tab3", "Riga di comando"));
    tabs->setCurrentWidget(Memo3);
    Chiudi = new QPushButton(plat::txt("TInfoDLG_Chiudi", "Chiudi"), this);
    // Enter presses this button, which closes the dialog through accept().
    Chiudi->setDefault(true);
    connect(Chiudi, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(product);
    layout->addWidget(Version);
    layout->addLayout(links);
    layout->addWidget(tabs, 1);
    layout->addWidget(Chiudi, 0, Qt::AlignRight);
    // The command-line tab is as wide as its longest line, so that no line is cut.
    int widest = 0;
    // Measured with the memo's own font, so this must stay after setFont(); the dialog's font
    // would give other widths.
    const QFontMetrics metrics(Memo3->font());
    for (const QString& line : Memo3->toPlainText().split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // The 80 extra pixels leave room around the text. A longest line of 900 pixels gives a width
    // of 980, while one of 500 gives 580 and is raised to the minimum of 760.
    resize(std::max(760, widest + 80), 480);
}
