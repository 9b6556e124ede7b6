/*
 * Offers a field's CAST as editable text: a first proposal, another type picked from a menu, or
 * whatever the user types over it. The caller sets Open, Qualifier, QuotedField and TypeTexts
 * after construction and then calls Start, since the constructor leaves the editor without a
 * proposal. Start and ChooseType both replace the editor's content through QueryFieldRules, and
 * Text reads back what stands there at the moment of the call.
 */
#include "query/ui/TCastFieldForm.h"

#include "query/core/QueryFieldRuleCores.h"
#include "query/ui/QueryRuleEditor.h"

#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TCastFieldForm::TCastFieldForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TCastFieldForm"));
    setWindowTitle(plat::txt("TCastFieldForm_Caption", "SQL Cast Field Type"));
    auto* layout = new QVBoxLayout(this);
    Button1 = new QPushButton(plat::txt("TCastFieldForm_Button1", "Conver from TYPE"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* top = new QHBoxLayout;
    top->addWidget(Button1);
    top->addStretch(1);
    layout->addLayout(top);
    BarraSQL1 = new TBarraSQL(this);
    BarraSQL1->setObjectName(QStringLiteral("BarraSQL1"));
    SynMemo1 = new TSynMemoSQL(this);
    SynMemo1->setObjectName(QStringLiteral("SynMemo1"));
    setUpRuleEditor(*SynMemo1, nullptr);
    BarraSQL1->SetSynMemo(SynMemo1);
    layout->addWidget(BarraSQL1);
    layout->addWidget(SynMemo1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto& types = QueryFieldRules::CastTypes();
    // The tag is the type's position in CastTypes; ChooseType uses the same number for that table
    // and for TypeTexts, so the two must keep one order.
    for (size_t tag = 0; tag < types.size(); ++tag) {
        const QueryFieldRules::CastType& row = types[tag];
        QAction* a = PopupMenu1->addAction(
            plat::Lang::tr(QString::fromLatin1(row.id), QString::fromUtf8(row.italian)));
        connect(a, &QAction::triggered, this, [this, tag] { ChooseType(int(tag)); });
    }
    connect(Button1, &QPushButton::clicked, this, [this] { PopupMenu1->popup(QCursor::pos()); });

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ButtonCancel = new QPushButton(plat::txt("TCastFieldForm_Cancel", "Annulla"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonApply = new QPushButton(plat::txt("TCastFieldForm_Apply", "Applica"), this);
    ButtonApply->setObjectName(QStringLiteral("ButtonApply"));
    row->addWidget(ButtonCancel);
    row->addWidget(ButtonApply);
    layout->addLayout(row);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonApply, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(688, 326);
}

void TCastFieldForm::Start()
{
    SynMemo1->setText(QueryFieldRules::CastProposal(Open, Qualifier, QuotedField));
}

void TCastFieldForm::ChooseType(int tag)
{
    const auto& types = QueryFieldRules::CastTypes();
    // A tag outside the table leaves the editor's text as it was.
    if (tag < 0 || size_t(tag) >= types.size())
        return;
    // TypeTexts may be shorter than the menu: with three texts, tag 2 takes the third of them,
    // while tag 3 falls back to the menu row's own text.
    const QString text
        = tag < TypeTexts.size() ? TypeTexts.at(tag) : QString::fromLatin1(types[size_t(tag)].text);
    // The whole text is replaced, so anything typed by hand is lost when a type is chosen.
    SynMemo1->setText(QueryFieldRules::CastText(Open, Qualifier, QuotedField, text));
}

QString TCastFieldForm::Text() const
{
    // The result is the same after Annulla as after Applica; the caller has to look at the
    // dialog's result before keeping it.
    return QueryFieldRules::RuleText(SynMemo1->text());
}
