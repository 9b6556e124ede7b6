#include "app/lib/TInfoDLG.h"

#include "platform/ui/Lang.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString t(const char* id, const char* italian)
{
    return plat::Lang::tr(QString::fromLatin1(id), QString::fromUtf8(italian));
}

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
    setWindowTitle(t("TInfoDLG", "Info"));
    auto* product = new QLabel(QStringLiteral("Calpurna"), this);
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    product->setFont(big);
    Version = new QLabel(QStringLiteral("Version ") + version, this);
    Version->setObjectName(QStringLiteral("Version"));
    auto* tabs = new QTabWidget(this);
    Memo1
        = readOnlyText(t("TInfoDLG_Memo1",
                           "Calpurna è distribuito così com'è, senza garanzie di alcun tipo. "
                           "L'uso del programma è a rischio dell'utente; l'autore non risponde di "
                           "perdite di dati o di danni derivanti dal suo uso."),
            tabs);
    Memo2 = readOnlyText(
        t("TInfoDLG_Memo2",
            "Il programma usa: Qt 6 (LGPL 3), SQLite (pubblico dominio), OpenSSL 3 "
            "(Apache 2.0), zlib (licenza zlib), libcurl (licenza curl), QScintilla "
            "(GPL 3), i client di PostgreSQL, MariaDB e Firebird e unixODBC (LGPL)."),
        tabs);
    Memo3 = readOnlyText(
        t("TInfoDLG_Memo3", "Riga di comando") + QStringLiteral("\n\n") + commandLineHelp, tabs);
    Memo3->setObjectName(QStringLiteral("Memo3"));
    Memo3->setLineWrapMode(QPlainTextEdit::NoWrap);
    tabs->addTab(Memo1, t("TInfoDLG_Tab1", "Licenza"));
    tabs->addTab(Memo2, t("TInfoDLG_Tab2", "Componenti"));
    tabs->addTab(Memo3, t("TInfoDLG_Tab3", "Riga di comando"));
    tabs->setCurrentWidget(Memo3);
    Chiudi = new QPushButton(t("TInfoDLG_Chiudi", "Chiudi"), this);
    Chiudi->setDefault(true);
    connect(Chiudi, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(product);
    layout->addWidget(Version);
    layout->addWidget(tabs, 1);
    layout->addWidget(Chiudi, 0, Qt::AlignRight);
    resize(620, 460);
}
