/*
 * A small fixed-size dialog around one date editor: the caller may preset a day with SetDate, runs
 * the dialog, and reads Date after it was accepted.
 */
#include "sql/ui/Tchoosedate.h"

#include "platform/ui/Lang.h"
#include "platform/widgets/DatePicker.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Tchoosedate::Tchoosedate(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("choosedate"));
    setWindowTitle(
        plat::Lang::tr(QStringLiteral("Tchoosedate.Caption"), QStringLiteral("Seleziona data")));
    Label1 = new QLabel(
        plat::Lang::tr(QStringLiteral("Tchoosedate.Label1"), QStringLiteral("Seleziona la data")),
        this);
    // Starts on today, so confirming at once gives the current date unless SetDate was called
    // first.
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    plat::speakInterfaceLanguage(*DateTimePicker1);
    Button1 = new QPushButton(
        plat::Lang::tr(QStringLiteral("Tchoosedate.Button1"), QStringLiteral("Conferma")), this);
    Button2 = new QPushButton(
        plat::Lang::tr(QStringLiteral("Tchoosedate.Button2"), QStringLiteral("Annulla")), this);
    // Enter confirms, as the default button.
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(DateTimePicker1);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(369, 163);
}

// Reads the editor as it stands, even after a cancel, so the caller has to check the dialog's
// result before using the date.
QDate Tchoosedate::Date() const
{
    return DateTimePicker1->date();
}

// Qt ignores an invalid QDate here, which leaves the date shown before.
void Tchoosedate::SetDate(const QDate& date)
{
    DateTimePicker1->setDate(date);
}
