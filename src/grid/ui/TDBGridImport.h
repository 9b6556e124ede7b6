#pragma once
// TDBGridImport: the data grid of the origin, destination, duplicate and discarded records
// and of every window that shows a table. A QTableView over plat::DataSetModel (rows fetched
// as they are shown, never a widget per cell) on the dataset its core's data source holds;
// the headless grid (TDBGridImportCore: sort, rule map, alerts, filters, commands) decides,
// this window draws and dispatches:
// - titles: a marker at the right edge (the column button, or the sort direction of a
//   sort column); a click sorts (Alt adds the column to the sort), a press on the button
//   (20 to 4 pixels left of the title's right edge) opens the column menu;
// - cells take the colours of the column's holding alert entries (a selected cell none);
// - the right button opens the command menu (19 items, plus CustomItemMenu);
// - F8 value filter, F9 duplicate the current record, F10 the automatic filter;
// - a double click opens the memo editor on a memo field, the record form on any other.
// The view's current cell follows the dataset's current record and the other way round.

#include "grid/core/TDBGridImportCore.h"
#include "platform/rtl/Colors.h"

#include <QPointer>
#include <QTableView>
#include <functional>

class QMenu;
class TCompleta_DLG;
class TFiltroGridDlg;
struct CsvExportOptions;

namespace plat {
class DataSetModel;
class Field;
class PagedTable;
class PagedTableModel;
} // namespace plat

class TDBGridImport : public QTableView {
    Q_OBJECT
public:
    explicit TDBGridImport(QWidget* parent = nullptr);
    ~TDBGridImport() override;

    // The headless grid: data source, properties, rule map.
    TDBGridImportCore& core() { return m_core; }
    const TDBGridImportCore& core() const { return m_core; }
    plat::DataSetModel* dataModel() const { return m_model; }
    plat::DataSet* dataSet() const { return m_core.dataSet(); }

    // Events of the window (the core's are on core()).
    std::function<void(QObject* Sender, QMenu* Pop, bool bFiltro)> OnBeforePopUp;
    std::function<void(
        QObject* Sender, plat::TColor& ColorFont, plat::TColor& ColorBk, int& ColIndex)>
        OnGetTitleCellColor;
    std::function<void(QObject* Sender)> CustomItemMenuClick;

    // Shows a server table browsed a block at a time (not owned) in place of a dataset: rows
    // are read as the view reaches them, a title click sorts on the server, the record count,
    // go to record and the CSV export reach every row of the table. Null: back to the dataset.
    void setPagedTable(plat::PagedTable* table);
    plat::PagedTable* pagedTable() const;
    plat::PagedTableModel* pagedModel() const { return m_pagedModel; }
    // Makes row (0-based) of the paged table the current one, in view, in column (-1: the
    // current column). A row millions of rows past those shown is reached once they are shown,
    // a step at a time with the window live (PagedTableModel::showRowsInSteps).
    void showPagedRow(int row, int column = -1);
    // After the paged table's order or filter changed: its rows again from the first, the
    // current column kept.
    void pagedReset();

    // False: the view shows nothing while the data source keeps its dataset (a run).
    void setAttached(bool attached);
    bool attached() const { return m_attached; }

    // The field of a view column (null when none).
    plat::Field* fieldAt(int column) const;
    // The field of the selected column.
    plat::Field* SelectedField() const;

    void Optimize();
    void Reset() { m_core.Reset(); }
    void ResetIndex() { m_core.ResetIndex(); }
    void SetRules(const QStringList& lines)
    {
        m_core.SetRules(lines);
        viewport()->update();
    }
    void SetRulesAlert(const QStringList& lines);
    QString GetRegolaString() const { return m_core.GetRegolaString(); }
    bool IsIndexCol(int column) const;
    int TopRow() const;
    void setTopRow(int row);
    int VisibleRowCount() const;

    // Menus: built anew at every display and shown at pos (screen coordinates).
    void ShowPopupMenu(const QPoint& pos);
    void ShowPopupMenuFiltro(const QPoint& pos);
    // The menu shown last (null when none).
    QMenu* CommandMenu() const;
    QMenu* ColumnMenu() const;
    void MenuProcess(int tag);
    void MenuProcess1(int tag);

    // Commands.
    void Filtro(plat::Field* field = nullptr);
    void FiltroVal();
    void FiltroLista();
    void Trigger();
    // The column fill of this grid (opened modeless; null before the first call).
    void Completa();
    TCompleta_DLG* CompletaDlg() const;
    void Modulo();
    void Analisi();
    void AnalisiDuplicati();
    void Script();
    void ExportCSV(const QString& fileName = {});
    void ExportJSON();
    void ExportClientDataSet();
    void ExportBinary();
    void DuplicateRecord();

    // A click on the title of column (alt: added to the sort).
    void TitleClick(int column, bool alt);
    // The column button of column: it becomes the selected column and its menu opens.
    void ColumnButton(int column, const QPoint& globalPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Ctrl+End goes to the dataset's last row, not to the
    // last of the rows fetched so far.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class GridHeader;
    void dataSetChanged(plat::DataSet* dataSet);
    void followCursor(int row);
    void goToPagedRow(int row, int column);
    void currentCellChanged(const QModelIndex& current);
    // Runs a command; an error it raises is shown to the user.
    void guarded(const std::function<void()>& command);
    QString fieldText(const plat::Field* field) const;
    void editMemo(plat::Field& field);
    // The JSON export of a paged table: every row, walked a block at a time.
    // Before a command that needs every row in memory: a paged table read whole (the host's
    // way, with progress and Cancel). False when there is nothing to work on.
    bool readWholeFirst();
    // The filter dialogs have fields to offer (the dataset's or the paged table's).
    bool filterOpen() const;
    // Shows the automatic filter dialog; over a paged table, hands the filter it wrote on.
    void runFilterDialog(TFiltroGridDlg& dlg);
    // The CSV export's file, options and opening of the written file, around write.
    void exportCsv(const QStringList& fieldNames, const QString& fileName,
        const std::function<void(const QString&, const CsvExportOptions&)>& write);

    TDBGridImportCore m_core;
    plat::DataSetModel* m_model = nullptr;
    plat::PagedTableModel* m_pagedModel = nullptr;
    QPointer<QMenu> m_commandMenu;
    QPointer<QMenu> m_columnMenu;
    // The column fill, created on first use and kept beside the grid.
    QPointer<TCompleta_DLG> m_completa;
    bool m_attached = true;
    bool m_syncing = false;
};
