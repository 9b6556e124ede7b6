/*
 * Edits the text of one field in a dialog: the constructor copies the field's text into the
 * editor, and confirm() writes it back when it differs. The dataset is put into edit state but is
 * not posted here.
 */
#include "grid/ui/TEditMemo.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The field is kept by reference until confirm() reads and writes it, so it must outlive the
// dialog.
TEditMemo::TEditMemo(plat::Field& field, QWidget* parent)
    : QDialog(parent)
    , m_field(field)
{
    setObjectName(QStringLiteral("EditMemo"));
    setWindowTitle(plat::txt("TEditMemo_Caption", "Memo"));
    Label1 = new QLabel(field.DisplayLabel(), this);
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setPlainText(field.IsNull() ? QString() : field.AsString());
    Conferma = new QPushButton(plat::txt("TEditMemo_Conferma", "Conferma"), this);
    Annulla = new QPushButton(plat::txt("TEditMemo_Annulla", "Annulla"), this);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Label1);
    top->addWidget(DBMemo1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Conferma);
    buttons->addWidget(Annulla);
    top->addLayout(buttons);
    resize(520, 360);
    connect(Conferma, &QPushButton::clicked, this, &TEditMemo::confirm);
    connect(Annulla, &QPushButton::clicked, this, &QDialog::reject);
}

void TEditMemo::confirm()
{
    plat::DataSet* ds = m_field.DataSet();
    const QString text = DBMemo1->toPlainText();
    try {
        // Unchanged text closes the dialog without touching the dataset's state, so merely looking
        // at a memo starts no edit.
        if (text != m_field.AsString()) {
            if (ds->State() != plat::dsEdit && ds->State() != plat::dsInsert)
                ds->Edit();
            m_field.setAsString(text);
        }
    } catch (const plat::Error& e) {
        // The dialog stays open after an error, so the typed text is not lost.
        plat::Ui::instance().error(e.message());
        return;
    }
    accept();
}
