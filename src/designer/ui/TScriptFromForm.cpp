#include "designer/ui/TScriptFromForm.h"

#include "designer/core/ScriptFromList.h"
#include "platform/ui/LangText.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

TSynMemoSQL* editor(QWidget* parent, const char* name)
{
    auto* e = new TSynMemoSQL(parent);
    e->setObjectName(QString::fromLatin1(name));
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(13);
    font.setStyleHint(QFont::Monospace);
    e->setFont(font);
    e->setEdgeColumn(5000);
    return e;
}

} // namespace

TScriptFromForm::TScriptFromForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ScriptFromForm"));
    setWindowTitle(plat::txt("TScriptFromForm_Caption", "Crea script"));
    Memo1 = editor(this, "Memo1");
    Memo1->setText(designer::defaultScriptTemplate().join(u'\n'));
    SynMemoSQL1 = editor(this, "SynMemoSQL1");
    SynMemoSQL1->setText(designer::defaultFieldList().join(u'\n'));
    SynMemoSQL2 = editor(this, "SynMemoSQL2");
    AVVIA = new QPushButton(plat::txt("TScriptFromForm_AVVIA", "AVVIA"), this);
    AVVIA->setObjectName(QStringLiteral("AVVIA"));
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(Memo1);
    split->addWidget(SynMemoSQL1);
    split->addWidget(SynMemoSQL2);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    split->setStretchFactor(2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AVVIA);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    resize(760, 640);
    connect(AVVIA, &QPushButton::clicked, this, &TScriptFromForm::AVVIAClick);
}

void TScriptFromForm::AVVIAClick()
{
    SynMemoSQL2->setText(designer::scriptFromFieldList(
        Memo1->text().remove(u'\r').split(u'\n'), SynMemoSQL1->text().remove(u'\r').split(u'\n'))
                             .join(u'\n'));
}
