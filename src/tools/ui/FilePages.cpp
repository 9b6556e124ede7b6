#include "tools/ui/FilePages.h"

#include "grid/ui/TDBGridImport.h"
#include "sql/ui/TBarraSQL.h"
#include "tools/core/BrowserFolder.h"
#include "tools/ui/FileBrowserPanel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace filepages {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

Pages makePages(QWidget* owner, TSynMemoSQL::Highlighter highlighter, const QString& textCaption)
{
    Pages p;
    p.tabs = new QTabWidget(owner);
    p.tabs->setObjectName(QStringLiteral("PageControl1"));
    p.textSheet = new QWidget(p.tabs);
    p.textSheet->setObjectName(QStringLiteral("TabSheet1"));
    p.bar = new TBarraSQL(p.textSheet);
    p.bar->setObjectName(QStringLiteral("BarraSQL1"));
    p.memo = new TSynMemoSQL(p.textSheet);
    p.memo->setObjectName(QStringLiteral("SynEdit1"));
    p.memo->SetHighlighter(highlighter);
    p.bar->SetSynMemo(p.memo);
    auto* text = new QVBoxLayout(p.textSheet);
    text->setContentsMargins(0, 0, 0, 0);
    text->addWidget(p.bar);
    text->addWidget(p.memo, 1);
    p.tabs->addTab(p.textSheet, textCaption);
    p.gridSheet = new QWidget(p.tabs);
    p.gridSheet->setObjectName(QStringLiteral("TabSheet2"));
    p.grid = new TDBGridImport(p.gridSheet);
    p.grid->setObjectName(QStringLiteral("DBGrid1"));
    return p;
}

void addGridPage(const Pages& pages, QHBoxLayout* buttons, const QString& caption)
{
    auto* grid = new QVBoxLayout(pages.gridSheet);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addLayout(buttons);
    grid->addWidget(pages.grid, 1);
    pages.tabs->addTab(pages.gridSheet, caption);
}

void restoreFolderOnce(FileBrowserPanel* browser, const QString& section, bool& started)
{
    if (started)
        return;
    const QString folder = BrowserFolder::Read(section);
    if (!folder.isEmpty())
        browser->SetDirectory(folder);
    started = true;
}

} // namespace filepages
