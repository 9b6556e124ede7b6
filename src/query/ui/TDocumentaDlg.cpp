/*
 * Adds relation making to the diagram window, in two ways. The two kind buttons tell the host
 * which kind of relation is in force, while CreaRelazione opens TDocumManuale, fills it from the
 * model and hands the accepted choices to documentarules::AddRelation. The second way takes its
 * kind from the dialog's own buttons, not from those of this window.
 */
#include "query/ui/TDocumentaDlg.h"

#include "platform/ui/LangText.h"
#include "query/core/DiagramHost.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/TDocumManuale.h"

#include <QAction>
#include <QButtonGroup>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TDocumentaDlg::TDocumentaDlg(QWidget* parent, TImporter* importer)
    : DiagramWindow(false, parent)
{
    DbImporter = importer;
    setWindowTitle(plat::txt("TDocumentaDlg_Caption", "Documenta"));
    ToolButton7 = new QAction(plat::txt("TDocumentaDlg_ToolButton7", "Crea relazione"), this);
    // The toolbar shows the actions in the order of this list; ToolButton7 is created just above
    // because the loop reads its pointer.
    for (QAction* a : { ToolButton10, ToolButton11, ToolButton1, ToolButton3, ToolButton4,
             ToolButton5, ToolButton7, ToolButton6 })
        ToolBar1->addAction(a);
    // The diagram is kept by closing (its question); the buttons stay for the key board.
    ToolButton3->setVisible(false);
    ToolButton4->setVisible(false);
    auto* kinds = new QButtonGroup(this);
    const auto kindButton = [&](const QString& caption, int tag) {
        auto* b = new QToolButton(Panel2);
        b->setText(caption);
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        kinds->addButton(b, tag);
        // The tag is both the button's id in the group and its place in the layout: 0 and 1 put
        // the two buttons ahead of what the panel already holds.
        Panel2Layout->insertWidget(tag, b);
        return b;
    };
    SpeedButton1 = kindButton(QStringLiteral("1 : 1"), 0);
    SpeedButton2 = kindButton(QStringLiteral("1 : many"), 1);
    SpeedButton1->setChecked(true);
    // idClicked follows a click by the user; setChecked moves the button without calling
    // SetRelationKind.
    connect(kinds, &QButtonGroup::idClicked, this, [this](int tag) {
        host().SetRelationKind(tag == 0 ? trqRelation1To1 : trqRelation1ToMany);
    });
    connect(ToolButton7, &QAction::triggered, this, [this] { CreaRelazione(); });
}

void TDocumentaDlg::FormShow()
{
    // Every showing starts at one to one, as the button that is down says.
    SpeedButton1->setChecked(true);
    DiagramWindow::FormShow();
}

void TDocumentaDlg::CreaRelazione()
{
    const TTableFieldsDlgCore* active = model().GetActiveWin();
    if (!active)
        return;
    // Taken before the dialog runs, so that the active window's pointer is not needed once exec
    // returns.
    const QString table = active->TableName;
    TDocumManuale dlg(this);
    // Fields are fetched when a table is chosen, not for the whole diagram beforehand. Capturing
    // this is sound because dlg ends with this method.
    dlg.FieldsOf = [this](const QString& t) { return documentarules::TableFields(host(), t); };
    dlg.SetActiveFields(documentarules::ActiveCheckedFields(model()));
    dlg.SetTables(documentarules::WindowTables(model()));
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The active window's table and field go first, the pair chosen in the dialog second; for one
    // to many, the order says which table is on which side.
    documentarules::AddRelation(
        host(), dlg.OneToOne(), table, dlg.ActiveField(), dlg.Table(), dlg.TableField());
}
