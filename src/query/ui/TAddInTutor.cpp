/*
 * Puts an SQL editor into the base dialog's free area and returns its content as the text to
 * store, while the base class does the confirming and saving.
 */
#include "query/ui/TAddInTutor.h"

#include "platform/ui/LangText.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QLabel>
#include <QVBoxLayout>

using plat::txt;

TAddInTutor::TAddInTutor(QWidget* parent)
    : TAddToTutorDlg(parent)
{
    setObjectName(QStringLiteral("TAddInTutor"));
    setWindowTitle(txt("TAddInTutor_Caption", "AddInTutor"));
    DBMemo1 = new TSynMemoSQL(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    // The base constructor has already run build, so the editor area exists by now.
    editorArea()->addWidget(new QLabel(txt("TAddInTutor_Label4", "SQL"), this));
    editorArea()->addWidget(DBMemo1, 1);
    resize(686, 540);
}

QString TAddInTutor::sqlText() const
{
    return DBMemo1->text();
}
