#pragma once
// The parts the JSON and XML windows share: their buttons, their page control with the text
// page (the SQL bar over the editor) and the grid page, and the browser's folder restored at
// the first showing.

#include "sql/ui/TSynMemoSQL.h"

class FileBrowserPanel;
class QHBoxLayout;
class QLayout;
class QPushButton;
class QString;
class QTabWidget;
class QWidget;
class TBarraSQL;
class TDBGridImport;

namespace filepages {

// A named button that is never the window's default.
QPushButton* button(QWidget* parent, const char* name, const QString& text);

// The page control of owner ("PageControl1") with its text page ("TabSheet1": "BarraSQL1"
// over "SynEdit1"), added under textCaption, and the grid page ("TabSheet2" with "DBGrid1"),
// made but not added: the window makes its grid buttons first, then calls addGridPage.
void makePages(QWidget* owner, TSynMemoSQL::Highlighter highlighter, const QString& textCaption,
    QTabWidget*& tabs, QWidget*& textSheet, TBarraSQL*& bar, TSynMemoSQL*& memo,
    QWidget*& gridSheet, TDBGridImport*& grid);
// The grid page: the grid under its buttons, added under caption.
void addGridPage(QTabWidget* tabs, QWidget* gridSheet, TDBGridImport* grid, QHBoxLayout* buttons,
    const QString& caption);

// The window's layout: the browser on the left, the tools over the page control on the right.
void arrange(QWidget* owner, FileBrowserPanel* browser, QLayout* tools, QTabWidget* tabs);

// At the first showing (started false) the browser goes to the folder kept under section.
void restoreFolderOnce(FileBrowserPanel* browser, const QString& section, bool& started);

} // namespace filepages
