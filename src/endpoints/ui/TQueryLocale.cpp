#include "endpoints/ui/TQueryLocale.h"

#include "platform/ui/Lang.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TQueryLocale::TQueryLocale(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(plat::Lang::tr(QStringLiteral("TQueryLocale.Caption"), QStringLiteral("Query")));
    Label1 = new QLabel(
        plat::Lang::tr(QStringLiteral("TQueryLocale.Label1"), QStringLiteral("Query")), this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // The Tab key enters a tab; long statements are not wrapped.
    Memo1->setTabChangesFocus(false);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Button1 = new QPushButton(
        plat::Lang::tr(QStringLiteral("TQueryLocale.Button1"), QStringLiteral("Esegui")), this);
    Button2 = new QPushButton(
        plat::Lang::tr(QStringLiteral("TQueryLocale.Button2"), QStringLiteral("Annulla")), this);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    resize(640, 360);
}
