/*
 * Adds foreign-key reading and a choice of three relation kinds to the diagram window. On show,
 * and again on "Mostra", ReadForeignKeys has integrityrules draw the connection's keys through the
 * diagram host, then updates the notice and the canvas size. The chosen button sets the kind the
 * host gives to relations. The model reports changes of the active table window through a
 * callback, which this window must withdraw before it goes.
 */
#include "query/ui/TIntegritaDlg.h"

#include "dbobjects/core/TImportInfo.h"
#include "endpoints/core/TImporter.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "query/core/DiagramHost.h"
#include "query/core/TQueryManagerQV.h"
#include "query/ui/TScrollBoxSQL.h"

#include <QAction>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QLabel>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TIntegritaDlg::TIntegritaDlg(QWidget* parent, TImporter* importer)
    : DiagramWindow(true, parent)
{
    DbImporter = importer;
    setWindowTitle(plat::txt("TIntegritaDlg_Caption", "Integrità referenziale"));
    ToolButton2 = new QAction(plat::txt("TIntegritaDlg_ToolButton2", "Mostra"), this);
    for (QAction* a : { ToolButton10, ToolButton11, ToolButton1, ToolButton2, ToolButton3,
             ToolButton4, ToolButton5, ToolButton6 })
        ToolBar1->addAction(a);
    auto* kinds = new QButtonGroup(this);
    // The tag serves as the button's id in the group, its position in the panel and its offset
    // from trqForeignKey, so the three tags must stay consecutive from 0. Tag 2, for example,
    // selects kind 13.
    const auto kindButton = [&](const QString& caption, int tag) {
        auto* b = new QToolButton(Panel2);
        b->setText(caption);
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        kinds->addButton(b, tag);
        Panel2Layout->insertWidget(tag, b);
        return b;
    };
    SpeedButton1 = kindButton(plat::txt("TIntegritaDlg_SpeedButton1", "Foreign Key"), 0);
    SpeedButton2 = kindButton(plat::txt("TIntegritaDlg_SpeedButton2", "Delete ON CASCATE"), 1);
    SpeedButton3 = kindButton(plat::txt("TIntegritaDlg_SpeedButton3", "Update ON CASCATE"), 2);
    SpeedButton1->setChecked(true);
    connect(kinds, &QButtonGroup::idClicked, this,
        [this](int tag) { host().SetRelationKind(trqForeignKey + tag); });
    connect(ToolButton2, &QAction::triggered, this, [this] { ReadForeignKeys(true); });
    // The callback holds this window's address; the destructor clears it so that the model cannot
    // call into a destroyed object.
    model().OnActiveFormChild = [this](QObject*) { activeChanged(); };
}

TIntegritaDlg::~TIntegritaDlg()
{
    // The model outlives this part of the window while its windows are freed.
    model().OnActiveFormChild = nullptr;
}

void TIntegritaDlg::FormShow()
{
    DiagramWindow::FormShow();
    ReadForeignKeys();
}

// There are three outcomes: keys listed and the notice hidden, keys not listed and the notice
// shown, or an error message with the notice left as it was. A missing importer or ImportInfo
// counts as not listed.
bool TIntegritaDlg::ReadForeignKeys(bool responsive)
{
    TImportInfo* info = DbImporter ? DbImporter->ImportInfo : nullptr;
    bool listed = false;
    try {
        // The window keeps painting while the keys are read; the user's input waits.
        const auto paint
            = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
        listed = info
            && integrityrules::ReadForeignKeys(
                host(), *info, responsive ? std::function<void()>(paint) : nullptr);
    } catch (const plat::Error& e) {
        // What was drawn before stays.
        plat::Ui::instance().error(e.message());
        return false;
    }
    if (!listed) {
        LabelInfo->setText(plat::txt("TIntegritaDlg_NotListed",
            "Il driver di questa connessione non elenca le chiavi esterne: il diagramma mostra "
            "solo le tabelle aggiunte a mano"));
        LabelInfo->show();
    } else {
        LabelInfo->hide();
    }
    // Also needed when no keys were listed, since the diagram can still hold tables placed by
    // hand.
    ScrollBox1->fitArea();
    return listed;
}

void TIntegritaDlg::activeChanged()
{
    // A window made active on a scrolled canvas is laid out again, so that its lines follow.
    if (m_relayout
        || !(ScrollBox1->verticalScrollBar()->isVisible()
            || ScrollBox1->horizontalScrollBar()->isVisible()))
        return;
    // UnfreezeActive may itself change the active window; the flag makes such a nested call return
    // at once instead of laying out again without end.
    m_relayout = true;
    UnfreezeActive();
    m_relayout = false;
}
