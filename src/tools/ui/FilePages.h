#pragma once
// The parts the JSON and XML windows share: their buttons, their page control with the text
// page (the SQL bar over the editor) and the grid page, and the browser's folder restored at
// the first showing.

#include "sql/ui/TSynMemoSQL.h"

class FileBrowserPanel;
class QHBoxLayout;
class QPushButton;
class QString;
class QTabWidget;
class QWidget;
class TBarraSQL;
class TDBGridImport;

namespace filepages {

// A named button that is never the window's default.
QPushButton* button(QWidget* parent, const char* name, const QString& text);

struct Pages {
    QTabWidget* tabs = nullptr; // "PageControl1"
    QWidget* textSheet = nullptr; // "TabSheet1"
    TBarraSQL* bar = nullptr; // "BarraSQL1"
    TSynMemoSQL* memo = nullptr; // "SynEdit1"
    QWidget* gridSheet = nullptr; // "TabSheet2"
    TDBGridImport* grid = nullptr; // "DBGrid1"
};

// The page control of owner with its text page, added under textCaption, and the grid page,
// made but not added: the window makes its grid buttons first, then calls addGridPage.
Pages makePages(QWidget* owner, TSynMemoSQL::Highlighter highlighter, const QString& textCaption);
// The grid page under its buttons, added under caption.
void addGridPage(const Pages& pages, QHBoxLayout* buttons, const QString& caption);

// At the first showing (started false) the browser goes to the folder kept under section.
void restoreFolderOnce(FileBrowserPanel* browser, const QString& section, bool& started);

} // namespace filepages
