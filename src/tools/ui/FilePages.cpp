/*
 * Builds the widgets that two windows have in common and lays them out. The calls go in order:
 * makePages creates both pages and adds the text page, the window makes its grid buttons,
 * addGridPage fills and adds the second page, and arrange sets the browser beside the tabs. The
 * widgets are owned by their Qt parents, so the pointers handed out are for use, not for deletion.
 */
#include "tools/ui/FilePages.h"

#include "grid/ui/TDBGridImport.h"
#include "sql/ui/TBarraSQL.h"
#include "tools/core/BrowserFolder.h"
#include "widgets/ui/FileBrowserPanel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace filepages {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog Qt makes push buttons auto-default, and Enter could then press one.
    b->setAutoDefault(false);
    return b;
}

void makePages(QWidget* owner, TSynMemoSQL::Highlighter highlighter, const QString& textCaption,
    QTabWidget*& tabs, QWidget*& textSheet, TBarraSQL*& bar, TSynMemoSQL*& memo,
    QWidget*& gridSheet, TDBGridImport*& grid)
{
    tabs = new QTabWidget(owner);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    textSheet = new QWidget(tabs);
    textSheet->setObjectName(QStringLiteral("TabSheet1"));
    bar = new TBarraSQL(textSheet);
    bar->setObjectName(QStringLiteral("BarraSQL1"));
    memo = new TSynMemoSQL(textSheet);
    memo->setObjectName(QStringLiteral("SynEdit1"));
    memo->SetHighlighter(highlighter);
    bar->SetSynMemo(memo);
    auto* text = new QVBoxLayout(textSheet);
    text->setContentsMargins(0, 0, 0, 0);
    text->addWidget(bar);
    text->addWidget(memo, 1);
    tabs->addTab(textSheet, textCaption);
    // A child of tabs but not yet a page; since addGridPage adds it later, the text page comes
    // first.
    gridSheet = new QWidget(tabs);
    gridSheet->setObjectName(QStringLiteral("TabSheet2"));
    grid = new TDBGridImport(gridSheet);
    grid->setObjectName(QStringLiteral("DBGrid1"));
}

void addGridPage(QTabWidget* tabs, QWidget* gridSheet, TDBGridImport* grid, QHBoxLayout* buttons,
    const QString& caption)
{
    auto* page = new QVBoxLayout(gridSheet);
    page->setContentsMargins(0, 0, 0, 0);
    page->addLayout(buttons);
    page->addWidget(grid, 1);
    tabs->addTab(gridSheet, caption);
}

void arrange(QWidget* owner, FileBrowserPanel* browser, QLayout* tools, QTabWidget* tabs)
{
    auto* right = new QVBoxLayout;
    right->addLayout(tools);
    right->addWidget(tabs, 1);
    auto* root = new QHBoxLayout(owner);
    root->addWidget(browser);
    root->addLayout(right, 1);
}

void restoreFolderOnce(FileBrowserPanel* browser, const QString& section, bool& started)
{
    if (started)
        return;
    const QString folder = BrowserFolder::Read(section);
    if (!folder.isEmpty())
        browser->SetDirectory(folder);
    // Set last, and also when no folder was kept: an exception above leaves it false, so the next
    // showing tries again.
    started = true;
}

} // namespace filepages
