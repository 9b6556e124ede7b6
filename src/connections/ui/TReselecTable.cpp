/*
 * Has the user pick a table from a list, or change the endpoint's path and pick from the list that
 * results. The result is the row left selected in ListBox1 when the dialog is accepted; the
 * endpoint's table is not set here. An empty missing name changes the wording from replacing a
 * table to picking one. Confirming marks the project as modified, and a path change goes through
 * the same import manager.
 */
#include "connections/ui/TReselecTable.h"

#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TReselecTable::TReselecTable(
    TImporter* importer, const QStringList& tables, const QString& missing, QWidget* parent)
    : QDialog(parent)
    , Importer(importer)
{
    setObjectName(QStringLiteral("TReselecTable"));
    setWindowTitle(
        plat::txt("TReselecTable_SelezionaTabellaNonTrovata", "Seleziona tabella non trovata"));
    auto* root = new QVBoxLayout(this);
    auto* label = new QLabel(plat::txt("TReselecTable_Label1",
                                 "Tabella non trovata nella cartella / database, riselezionare"),
        this);
    label->setObjectName(QStringLiteral("Label1"));
    Ltable = new QLabel(missing, this);
    Ltable->setObjectName(QStringLiteral("Ltable"));
    // font() returns a copy, so the bold version has to be set back on the label.
    QFont bold = Ltable->font();
    bold.setBold(true);
    Ltable->setFont(bold);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->addItems(tables);
    // A first row is selected so that Enter can confirm at once. With no tables the current row
    // stays -1, and Button1Click warns instead of closing.
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
    // Without an importer the origin wording is used; any list type other than tlOrigine counts as
    // the destination.
    const bool dest = importer && importer->GetTipoLista() != tlOrigine;
    auto* change = new QPushButton(dest ? plat::Lang::tr(QStringLiteral("RST_PathDest"),
                                       QStringLiteral("Modifica percorso database destinazione.."))
                                        : plat::Lang::tr(QStringLiteral("RST_PathOrg"),
                                            QStringLiteral("Modifica percorso database origine..")),
        this);
    change->setObjectName(QStringLiteral("Button2"));
    // Asked to pick a table the button says OK; asked to replace a missing one, "Riseleziona".
    auto* ok = new QPushButton(missing.isEmpty()
            ? plat::Lang::tr(QStringLiteral("RST_OK"), QStringLiteral("OK"))
            : plat::Lang::tr(QStringLiteral("RST_Reselect"), QStringLiteral("Riseleziona")),
        this);
    ok->setObjectName(QStringLiteral("Button1"));
    auto* cancel = new QPushButton(
        plat::Lang::tr(QStringLiteral("RST_Cancel"), QStringLiteral("Annulla")), this);
    cancel->setObjectName(QStringLiteral("Annulla"));
    // Enter confirms the table: the path button never takes the key.
    change->setAutoDefault(false);
    cancel->setAutoDefault(false);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(change);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addWidget(label);
    root->addWidget(Ltable);
    // Asked to pick a table, not to replace a missing one: the missing-table lines go.
    label->setVisible(!missing.isEmpty());
    Ltable->setVisible(!missing.isEmpty());
    root->addWidget(ListBox1, 1);
    root->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(change, &QPushButton::clicked, this, [this] { Button2Click(); });
    // A double click takes the same path as the OK button, including its check and the modified
    // mark.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { Button1Click(); });
    resize(460, 360);
}

bool TReselecTable::Button1Click()
{
    if (ListBox1->currentRow() < 0) {
        plat::Ui::instance().warn(
            plat::Lang::tr(QStringLiteral("ID_F1"), QStringLiteral("Selezionare una tabella")));
        return false;
    }
    // An endpoint without an import manager has no project to mark, and the choice is still
    // accepted.
    if (Importer && Importer->ImportManager)
        Importer->ImportManager->SetStato(spModified);
    accept();
    return true;
}

void TReselecTable::Button2Click()
{
    // The path is edited by the import manager, so without one the button does nothing.
    if (!Importer || !Importer->ImportManager)
        return;
    const bool dest = Importer->GetTipoLista() != tlOrigine;
    const QString text = dest ? plat::Lang::tr(QStringLiteral("ID_F3"),
                             QStringLiteral("Modifica percorso o database destinazione"))
                              : plat::Lang::tr(QStringLiteral("ID_F2"),
                                  QStringLiteral("Modifica percorso o database origine"));
    // The first argument is 1 for the destination and 0 for the origin. If the edit does not go
    // through, the present list and selection stay.
    if (!Importer->ImportManager->EditPath(dest ? 1 : 0, text, QString()))
        return;
    // The old names belong to the previous path, so they go even when the endpoint has no new list
    // to offer. Clearing also drops the selection, hence the first row is selected again below.
    ListBox1->clear();
    if (Importer->GetListTable())
        ListBox1->addItems(Importer->GetListTable()->Strings());
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
}
