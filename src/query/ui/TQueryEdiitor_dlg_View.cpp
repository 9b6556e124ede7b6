// The query editor's view commands: "Max/Min" shows the diagram's canvas in place of the
// client panel (the pages, the rule list, the command strip and the grid) and puts it back
// into its "Schema " page; "Mostra solo tabella dati" shows the result grid alone in the
// window's client area and puts it back under the pages; "Pulisci testo query" clears the
// text. Moving a control keeps it whole: the canvas its table windows and lines, the grid its
// rows.

#include "query/ui/TQueryEdiitor_dlg.h"

#include "grid/ui/TDBGridImport.h"
#include "platform/ui/LangText.h"
#include "query/core/QueryEditorPresenter.h"
#include "query/core/TQueryManagerQV.h"
#include "query/ui/TScrollBoxSQL.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>

namespace {

QWidget* holder(const char* name, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    return w;
}

} // namespace

void TQueryEdiitor_dlg::buildView()
{
    // The canvas gets a page of its own to live in, so that it can leave the page and come
    // back while the page stays.
    {
        const QSignalBlocker block(PageControl1);
        const int current = PageControl1->currentIndex();
        const int schema = PageControl1->indexOf(ScrollBox1);
        const QString caption = PageControl1->tabText(schema);
        m_schemaPage = holder("TabSchema", PageControl1);
        PageControl1->removeTab(schema);
        PageControl1->insertTab(schema, m_schemaPage, caption);
        m_schemaPage->layout()->addWidget(ScrollBox1);
        ScrollBox1->show();
        PageControl1->setCurrentIndex(current);
    }

    // The client panel and, in its place while maximised, the canvas.
    PanelClient = findChild<QWidget*>(QStringLiteral("PanelClient"));
    if (auto* sides
        = PanelClient ? qobject_cast<QSplitter*>(PanelClient->parentWidget()) : nullptr) {
        m_clientHost = new QStackedWidget;
        m_clientHost->setObjectName(QStringLiteral("ClientHost"));
        // The host takes the panel's share of the splitter (its stretch and its size).
        m_clientHost->setSizePolicy(PanelClient->sizePolicy());
        // The command strip under the pages asks for more than a laptop's width leaves beside
        // the object tree; its end is cut there rather than the tree squeezed.
        m_clientHost->setMinimumWidth(kClientMinimumWidth);
        sides->replaceWidget(sides->indexOf(PanelClient), m_clientHost);
        m_clientHost->addWidget(PanelClient);
        m_canvasPanel = holder("CanvasPanel", m_clientHost);
        m_clientHost->addWidget(m_canvasPanel);
        m_clientHost->setCurrentWidget(PanelClient);
        PanelClient->show();
    }

    // The grid alone fills the window's client area.
    if (QWidget* central = centralWidget(); central && central->layout()) {
        m_gridPanel = holder("GridPanel", central);
        central->layout()->addWidget(m_gridPanel);
        m_gridPanel->hide();
    }

    MaxMin = new QAction(plat::txt("QE_MaxMin", "Max/Min"), this);
    MaxMin->setObjectName(QStringLiteral("MaxMin"));
    MaxMin->setToolTip(plat::txt("QE_MaxMinHint", "Schema a tutta finestra o nella sua pagina"));
    connect(MaxMin, &QAction::triggered, this, &TQueryEdiitor_dlg::MaxMinClick);
    ToolBar1->insertAction(findChild<QAction*>(QStringLiteral("StampaSchema")), MaxMin);

    PulisciTesto = new QAction(plat::txt("QE_ClearText", "Pulisci testo query"), this);
    PulisciTesto->setObjectName(QStringLiteral("PulisciTesto"));
    PulisciTesto->setEnabled(false);
    connect(PulisciTesto, &QAction::triggered, this, &TQueryEdiitor_dlg::PulisciTestoClick);
    ToolBar1->insertAction(ToolButton8, PulisciTesto);

    MostraSoloTabella = new QAction(plat::txt("QE_GridAlone", "Mostra solo tabella dati"), this);
    MostraSoloTabella->setObjectName(QStringLiteral("MostraSoloTabella"));
    MostraSoloTabella->setCheckable(true);
    connect(
        MostraSoloTabella, &QAction::triggered, this, &TQueryEdiitor_dlg::MostraSoloTabellaClick);
    const QList<QAction*> windows = MenuFinestre->actions();
    QAction* first = windows.isEmpty() ? nullptr : windows.first();
    MenuFinestre->insertAction(first, MostraSoloTabella);
    MenuFinestre->insertSeparator(first);
}

void TQueryEdiitor_dlg::viewStateChange(const QueryEditorEnabling& e)
{
    if (PulisciTesto)
        PulisciTesto->setEnabled(e.ClearText);
    if (ToolButton8)
        ToolButton8->setEnabled(e.ProcRules);
}

void TQueryEdiitor_dlg::MaxMinClick()
{
    if (!m_clientHost || !m_canvasPanel)
        return;
    if (!m_canvasMax) {
        // An action query has no diagram to show.
        if (!PageControl1->isTabVisible(PageControl1->indexOf(m_schemaPage)))
            return;
        m_canvasPanel->layout()->addWidget(ScrollBox1);
        m_clientHost->setCurrentWidget(m_canvasPanel);
    } else {
        m_schemaPage->layout()->addWidget(ScrollBox1);
        m_clientHost->setCurrentWidget(PanelClient);
    }
    m_canvasMax = !m_canvasMax;
    ScrollBox1->show();
    ScrollBox1->raise();
    ScrollBox1->fitArea();
}

void TQueryEdiitor_dlg::MostraSoloTabellaClick()
{
    if (!m_gridPanel) {
        MostraSoloTabella->setChecked(false);
        return;
    }
    if (!m_gridAlone) {
        m_gridHome = GridOrg->parentWidget();
        auto* home = m_gridHome ? qobject_cast<QBoxLayout*>(m_gridHome->layout()) : nullptr;
        m_gridIndex = home ? home->indexOf(GridOrg) : -1;
        m_gridStretch = m_gridIndex >= 0 ? home->stretch(m_gridIndex) : 0;
        m_hiddenForGrid.clear();
        for (QWidget* w : centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != m_gridPanel && !w->isHidden()) {
                m_hiddenForGrid.emplace_back(w);
                w->hide();
            }
        m_gridPanel->layout()->addWidget(GridOrg);
        GridOrg->show();
        m_gridPanel->show();
    } else {
        auto* home = m_gridHome ? qobject_cast<QBoxLayout*>(m_gridHome->layout()) : nullptr;
        if (home)
            home->insertWidget(m_gridIndex, GridOrg, m_gridStretch);
        else if (m_gridHome && m_gridHome->layout())
            m_gridHome->layout()->addWidget(GridOrg);
        GridOrg->show();
        m_gridPanel->hide();
        for (const QPointer<QWidget>& w : m_hiddenForGrid)
            if (w)
                w->show();
        m_hiddenForGrid.clear();
    }
    m_gridAlone = !m_gridAlone;
    MostraSoloTabella->setChecked(m_gridAlone);
}

void TQueryEdiitor_dlg::PulisciTestoClick()
{
    // Cleared as an edit, so that "Annulla" brings the text back; which of diagram and text is
    // the master stays as it was.
    m_settingText = true;
    Memo1->selectAll(true);
    Memo1->removeSelectedText();
    m_settingText = false;
    cboUpdateTutor->setChecked(false);
    m_presenter->ClearText();
    closeStoredForm();
    StoredButton->setVisible(false);
    StateChange();
}
