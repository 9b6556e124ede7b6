/*
 * Fills a form from one parameter rule and writes it back. The type number ties the parts
 * together: it is at once the row in cboParams, the page of Notebook1 and the case in FillFromRule
 * and EditorValue, so these must keep the same order. The constructor builds the controls,
 * connects them and then loads the rule, if there is one. Button1Click gathers the form into a
 * rule and writes it, called either by the confirm button, which closes the dialog on success, or
 * by Enter in a value editor, which does not.
 */
#include "query/ui/TQueryParam_DLG.h"

#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ColourBox.h"
#include "project/core/ProjectEditor.h"
#include "query/core/QueryParamForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Pages are numbered by the order of these calls, from 0. The layout takes the editors over from
// the stack as children of the new page; a second editor shares the width equally with the first.
QWidget* page(QStackedWidget* book, QWidget* editor, QWidget* second = nullptr)
{
    auto* w = new QWidget(book);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(editor, 1);
    if (second)
        l->addWidget(second, 1);
    book->addWidget(w);
    return w;
}

} // namespace

TQueryParam_DLG::TQueryParam_DLG(int ruleNumber, ProjectEditor* manager, QWidget* parent)
    : QDialog(parent)
    , RuleNumber(ruleNumber)
    , Manager(manager)
{
    setObjectName(QStringLiteral("QueryParam_DLG"));
    setWindowTitle(plat::txt("TQueryParam_DLG_Caption", "Query Params"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Ename = new QLineEdit(this);
    Ename->setObjectName(QStringLiteral("Ename"));
    form->addRow(plat::txt("TQueryParam_DLG_Name", "Nome parametro"), Ename);
    cboParams = new QComboBox(this);
    cboParams->setObjectName(QStringLiteral("cboParams"));
    // The names must come in the order of the pages added below, since the row chosen here selects
    // the page: row 0 the plain text, 1 the date, 2 date and time, 3 the time, 4 the tick box, 5
    // the whole number, 6 the decimal.
    cboParams->addItems(queryparams::TypeNames());
    form->addRow(plat::txt("TQueryParam_DLG_Type", "Tipo parametro"), cboParams);

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Edit1 = new QLineEdit(Notebook1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    page(Notebook1, Edit1);
    DateTimePicker2 = new QDateEdit(QDate::currentDate(), Notebook1);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTimePicker2->setCalendarPopup(true);
    page(Notebook1, DateTimePicker2);
    DateTimePicker3 = new QDateEdit(QDate::currentDate(), Notebook1);
    DateTimePicker3->setObjectName(QStringLiteral("DateTimePicker3"));
    DateTimePicker3->setCalendarPopup(true);
    DateTimePicker4 = new QTimeEdit(QTime(0, 0), Notebook1);
    DateTimePicker4->setObjectName(QStringLiteral("DateTimePicker4"));
    DateTimePicker4->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    page(Notebook1, DateTimePicker3, DateTimePicker4);
    DateTimePicker1 = new QTimeEdit(QTime(0, 0), Notebook1);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    page(Notebook1, DateTimePicker1);
    cboVeroFalse = new QCheckBox(plat::txt("TQueryParam_DLG_TrueFalse", "Vero o falso"), Notebook1);
    cboVeroFalse->setObjectName(QStringLiteral("cboVeroFalse"));
    page(Notebook1, cboVeroFalse);
    EInt = new QLineEdit(Notebook1);
    EInt->setObjectName(QStringLiteral("EInt"));
    // The pattern also admits an empty text and a lone minus sign, and sets no limit on length;
    // EditorValue deals with those when it converts the text.
    EInt->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), EInt));
    page(Notebook1, EInt);
    EFloat = new QLineEdit(Notebook1);
    EFloat->setObjectName(QStringLiteral("EFloat"));
    page(Notebook1, EFloat);
    Notebook1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    form->addRow(plat::txt("TQueryParam_DLG_Value", "Valore parametro"), Notebook1);

    ColorListBox1 = new ColourBox(this);
    ColorListBox1->setObjectName(QStringLiteral("ColorListBox1"));
    ColorListBox1->setColour(plat::clRed);
    form->addRow(plat::txt("TQueryParam_DLG_Colour", "Colore Font Regola"), ColorListBox1);
    root->addLayout(form);
    CheckBox2 = new QCheckBox(plat::txt("TQueryParam_DLG_Ask",
                                  "Richiedi conferma parametro prima avvio importazione.."),
        this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    root->addWidget(CheckBox2);
    root->addStretch(1);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(plat::txt("TQueryParam_DLG_Conferma", "Conferma"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    auto* cancel = new QPushButton(plat::txt("TQueryParam_DLG_Annulla", "Annulla"), this);
    cancel->setObjectName(QStringLiteral("Annulla"));
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);

    connect(cboParams, &QComboBox::currentIndexChanged, Notebook1, &QStackedWidget::setCurrentIndex);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (Button1Click())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only the value editors are watched. Enter in Ename or cboParams keeps the dialog's usual
    // handling.
    for (QWidget* w : std::initializer_list<QWidget*> { Edit1, DateTimePicker2, DateTimePicker3,
             DateTimePicker4, DateTimePicker1, cboVeroFalse, EInt, EFloat })
        w->installEventFilter(this);
    Notebook1->setCurrentIndex(0);
    // Comes last, because it writes into the editors created above.
    FillFromRule();
    resize(430, 230);
}

bool TQueryParam_DLG::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter writes the rule and keeps the dialog open.
        Button1Click();
        // The key is consumed here; passed on, it could reach the dialog and press a button that
        // closes it.
        return true;
    }
    if (watched == EFloat && !key->text().isEmpty()) {
        // Digits, a sign and the decimal separator of the user's locale; a full stop or a
        // comma is taken as that separator, whichever the keyboard gives.
        const QChar c = key->text().front();
        const QString sep = QLocale().decimalPoint();
        // Under an Italian locale, typing 3 . 5 gives 3,5; under an English one, 3 , 5 gives 3.5.
        // insert also replaces any selected text, as an ordinary keystroke would.
        if (c == u'.' || c == u',') {
            EFloat->insert(sep);
            return true;
        }
        // Other printable characters are swallowed, letters and spaces included. Control
        // characters such as Backspace are not printable and go through, and so do keys without
        // text, such as the arrows, which never enter this branch. Pasted text does not pass here
        // key by key, so ReadDecimal still has to judge the whole.
        if (!c.isDigit() && c != u'-' && c.isPrint())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TQueryParam_DLG::FillFromRule()
{
    // A new rule, with a negative number, keeps the constructor's defaults: first type, red,
    // today's date and midnight.
    if (RuleNumber < 0 || !Manager)
        return;
    const std::optional<queryparams::ParamRule> rule
        = queryparams::ReadParamRule(*Manager, RuleNumber);
    if (!rule)
        return;
    Ename->setText(rule->name);
    cboParams->setCurrentIndex(rule->type);
    Notebook1->setCurrentIndex(rule->type);
    CheckBox2->setChecked(rule->ask);
    ColorListBox1->setColour(rule->color);
    const QVariant& v = rule->value;
    // Name, type, tick box and colour have been filled by now, so only the value is left at its
    // default.
    if (!v.isValid())
        return; // a value that does not read as its type leaves the editor as it was
    switch (rule->type) {
    case 1:
        DateTimePicker2->setDate(v.toDate());
        break;
    case 2:
        // One stored moment is split over two editors; EditorValue joins them again.
        DateTimePicker3->setDate(v.toDateTime().date());
        DateTimePicker4->setTime(v.toDateTime().time());
        break;
    case 3:
        DateTimePicker1->setTime(v.toTime());
        break;
    case 4:
        cboVeroFalse->setChecked(v.toBool());
        break;
    case 5:
        // Written without group separators, so that it fits the validator's digits: 1234567 stays
        // 1234567.
        EInt->setText(QString::number(v.toLongLong()));
        break;
    case 6:
        // The shortest form that still reads back as the same number: 0.1 is shown as 0,1 under an
        // Italian locale, without a tail of rounding digits.
        EFloat->setText(QLocale().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest));
        break;
    default:
        Edit1->setText(v.toString());
        break;
    }
}

// The type chosen now decides which editor is read; whatever was entered on the other pages is
// ignored. For the two number types, a text that does not convert gives an invalid QVariant
// instead of a zero.
QVariant TQueryParam_DLG::EditorValue() const
{
    switch (cboParams->currentIndex()) {
    case 1:
        return DateTimePicker2->date();
    case 2:
        return QDateTime(DateTimePicker3->date(), DateTimePicker4->time());
    case 3:
        return DateTimePicker1->time();
    case 4:
        return cboVeroFalse->isChecked();
    case 5: {
        bool ok = false;
        // Fails on an empty text, on a lone minus sign and beyond 64 bits: 9223372036854775807 is
        // accepted, 9223372036854775808 is not.
        const qlonglong n = EInt->text().toLongLong(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    case 6: {
        const std::optional<double> d = queryparams::ReadDecimal(EFloat->text());
        return d ? QVariant(*d) : QVariant();
    }
    default:
        return Edit1->text();
    }
}

// The result tells the confirm button whether to close the dialog; the Enter handler ignores it. A
// value that could not be read is not stopped here but handed to WriteParamRule as an invalid
// QVariant.
bool TQueryParam_DLG::Button1Click()
{
    // Without a manager there is nowhere to write, so the dialog stays open.
    if (!Manager)
        return false;
    queryparams::ParamRule rule;
    rule.name = Ename->text();
    rule.type = cboParams->currentIndex();
    rule.value = EditorValue();
    rule.ask = CheckBox2->isChecked();
    rule.color = ColorListBox1->colour();
    switch (queryparams::WriteParamRule(*Manager, RuleNumber, rule)) {
    case queryparams::WriteResult::Added:
    case queryparams::WriteResult::Updated:
        return true;
    case queryparams::WriteResult::DuplicateName:
        plat::Ui::instance().warn(
            plat::txt("TQueryParam_DLG_Duplicate", "Esiste già una regola per il parametro '%1'")
                .arg(rule.name));
        return false;
    case queryparams::WriteResult::Missing:
        plat::Ui::instance().warn(plat::txt(
            "TQueryParam_DLG_Missing", "La regola del parametro non è più nella fase"));
        return false;
    }
    return false;
}
