#include "app/lib/TInfoDLG.h"

#include "platform/ui/LangText.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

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
    Memo3->setLineWrapMode(QPlainTextEdit::NoWrap);
    tabs->addTab(Memo1, plat::txt("TInfoDLG_Tab1", "Licenza"));
    tabs->addTab(Memo2, plat::txt("TInfoDLG_Tab2", "Componenti"));
    tabs->addTab(Memo3, plat::txt("TInfoDLG_Tab3", "Riga di comando"));
    tabs->setCurrentWidget(Memo3);
    Chiudi = new QPushButton(plat::txt("TInfoDLG_Chiudi", "Chiudi"), this);
    Chiudi->setDefault(true);
    connect(Chiudi, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(product);
    layout->addWidget(Version);
    layout->addWidget(tabs, 1);
    layout->addWidget(Chiudi, 0, Qt::AlignRight);
    resize(760, 480);
}
