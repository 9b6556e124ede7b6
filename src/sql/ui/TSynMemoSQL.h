#pragma once
// TSynMemoSQL: the SQL editor control of every window that edits SQL. On top of the editor
// it gives the per-dialect highlighting, two completion lists (tables: F11 or a blank after
// a known table; fields: F12 or one of ",([.{ " after a known table), qualified and quoted
// insertion of fields, F9 for a date literal, F3 and F4 for find next and previous through
// the linked bar TBarraSQL, a command menu on the right button and the highlighting of the
// bracket at the caret with its partner. What the lists hold and what a choice inserts is
// decided by TSynMemoSQLCore; this control shows it.

#include "sql/core/TSynMemoSQLCore.h"

#include <Qsci/qsciscintilla.h>

#include <QPointer>

#include <functional>

class CompletionPopup;
class QMenu;
class QsciLexer;
class QTimer;
class SqlLexer;
class TBarraSQL;
class TExpressionBuilSync;

class TSynMemoSQL : public QsciScintilla {
    Q_OBJECT

public:
    explicit TSynMemoSQL(QWidget* parent = nullptr);
    ~TSynMemoSQL() override;

    TSynMemoSQLCore& Core() { return m_core; }
    const TSynMemoSQLCore& Core() const { return m_core; }

    // ---- Links and options ----
    TImporter* Importer() const { return m_core.Importer; }
    void SetImporter(TImporter* importer) { m_core.Importer = importer; }
    bool DisableAutoFit() const { return m_core.DisableAutoFit; }
    void SetDisableAutoFit(bool b) { m_core.DisableAutoFit = b; }
    bool FitOnF12() const { return m_core.FitOnF12; }
    void SetFitOnF12(bool b) { m_core.FitOnF12 = b; }
    QString CurrentTable() const { return m_core.CurrentTable; }
    void SetCurrentTable(const QString& t) { m_core.CurrentTable = t; }
    TBarraSQL* BarraSQL = nullptr; // set by the bar
    // The highlighting follows this dialect (SqlHighlightRules::dialectOf a driver id).
    void SetDialect(const QString& driverId);
    SqlLexer* Lexer() const { return m_lexer; }
    // The language the text is coloured in: SQL (the dialect's rules, brackets matched by the
    // core), or a JSON or XML document (the editor library's lexers, brackets matched by the
    // editor). The colours of "ColorManager1" apply to each (ApplyColorManager).
    enum class Highlighter { Sql, Json, Xml };
    void SetHighlighter(Highlighter highlighter);
    Highlighter CurrentHighlighter() const { return m_highlighter; }
    // The lexer colouring the text now (the SQL lexer or the document's).
    QsciLexer* ActiveLexer() const;

    // Raised after F9 when the user confirmed a date: the handler writes the SQL text into
    // the string, which then replaces the selection.
    std::function<void(TSynMemoSQL* sender, const QDate& date, QString& sql)> OnChooseDate;

    // ---- The core's operations, with the lists refreshed on screen ----
    // The endpoint's tables; the highlighting follows the endpoint's dialect.
    void FitTable(TImporter* importer);
    void FitTable(const QStringList& names) { m_core.FitTable(names); }
    void FitFields() { m_core.FitFields(); }
    void UpdateFiels() { m_core.UpdateFiels(); }
    void AddFunction(const QString& caption, const QString& insert, const QString& hint)
    {
        m_core.AddFunction(caption, insert, hint);
    }
    void FitCanExecute(const QStringList& names) { m_core.FitCanExecute(names); }
    // The catalogue's functions follow the fields after every refill of the field list, and
    // its names are the editor's can-execute list (how the query editor uses the catalogue).
    void UseCatalogue(TExpressionBuilSync* catalogue);
    static QString DateToSQL(const QDate& d, const QString& driver, bool iso)
    {
        return TSynMemoSQLCore::DateToSQL(d, driver, iso);
    }

    // Opens the table or field list now, as F11 and F12 do.
    void ShowTableList();
    void ShowFieldList();
    // The open completion list; nullptr-safe queries for windows and tests.
    bool IsListOpen() const;
    bool IsFieldListOpen() const { return IsListOpen() && m_openList == ListKind::Field; }
    bool IsTableListOpen() const { return IsListOpen() && m_openList == ListKind::Table; }
    CompletionPopup* Popup() const;
    // Closes the list (ForceProposal is cleared).
    void CloseList();

    // The command menu (built at its first use), its states set for the current text.
    QMenu* CommandMenu();
    void ShowPopupMenu(const QPoint& globalPos);
    void MenuProcess(int tag);

    // The caret as a character offset into text(), and the selection set by offsets.
    int CaretOffset() const;
    void SetCaretOffset(int offset);
    void SelectOffsets(int start, int length);
    // Replaces the selection (or inserts at the caret) with text, the caret after it.
    void ReplaceSelection(const QString& text);
    // The bracket pair highlighted now (character offsets; -1 when none).
    TSynMemoSQLCore::BracketPair HighlightedBrackets() const { return m_brackets; }
    // Applies the colours of the main window's "ColorManager1" to the highlighter; nothing
    // when there is none.
    void ApplyColorManager();
    // Picks a date (F9): runs the date picker and inserts what OnChooseDate makes of it.
    void ChooseDate();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    enum class ListKind { None, Table, Field };
    void openList(ListKind kind);
    void complete();
    void refilter();
    void updateBrackets();
    QString caretLine(int* caretInLine) const;
    int bytePos(int offset) const;
    void afterFieldInsert(const QString& inserted);

    TSynMemoSQLCore m_core;
    SqlLexer* m_lexer = nullptr;
    QsciLexer* m_docLexer = nullptr; // JSON or XML; null for SQL
    Highlighter m_highlighter = Highlighter::Sql;
    void applyDocumentColours(const QColor& paper, const QColor& ink);
    // Lives in the host window, which may delete it first.
    QPointer<CompletionPopup> m_popup;
    QTimer* m_tableTimer = nullptr;
    QTimer* m_fieldTimer = nullptr;
    QMenu* m_menu = nullptr;
    ListKind m_openList = ListKind::None;
    int m_listStart = 0; // offset where the typed prefix of the open list starts
    bool m_enterHooked = true;
    TSynMemoSQLCore::BracketPair m_brackets;
};
