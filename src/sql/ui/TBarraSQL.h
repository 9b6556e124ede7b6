#pragma once
// TBarraSQL: the thin bar above an SQL or text editor with nine buttons (copy, cut, paste,
// undo, redo, select all, find, replace, show special characters). It follows its editor's
// changes and status, keeps the buttons' states current, re-raises both to its owner as
// OnChangeMemo and OnChangeStatus, and opens below the buttons either the find panel or the
// find-and-replace panel, never both. An SQL editor (TSynMemoSQL) bound to it gets the bar
// as its BarraSQL, so its F3 and F4 and its menu reach the find panel.

#include <QWidget>

#include <functional>

class QsciScintilla;
class QToolBar;
class QToolButton;
class TPanelFindSQL;
class TReplacePanelSQL;

class TBarraSQL : public QWidget {
    Q_OBJECT

public:
    explicit TBarraSQL(QWidget* parent = nullptr);

    QsciScintilla* SynMemo() const { return m_memo; }
    void SetSynMemo(QsciScintilla* memo);

    std::function<void(QsciScintilla*)> OnChangeMemo;
    std::function<void(QsciScintilla*)> OnChangeStatus;

    // Open or close the find panel and the replace panel (opening one closes the other).
    void Find();
    void Replace();
    // With the find panel open, its next and previous match; otherwise nothing.
    void FindNext();
    void FindPrior();

    void MemoChange();
    void MyStatusChange();
    // Sets the buttons' enabled states from the editor.
    void MyChange();
    void ToolClick(int tag);

    QToolButton* Button(int tag) const;
    TPanelFindSQL* FindPanel() const { return m_find; }
    TReplacePanelSQL* ReplacePanel() const { return m_replace; }
    int ToolBarHeight() const;

    // Helpers for any editor of the kit: positions as character offsets into its text.
    static int CaretChars(QsciScintilla* memo);
    static int BytePos(QsciScintilla* memo, int offset);
    static void SelectChars(QsciScintilla* memo, int start, int length);
    // Flips the display of blanks, tabs and line ends; returns whether they now show.
    static bool ToggleSpecialChars(QsciScintilla* memo);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void closePanels();
    void fitHeight();

    QsciScintilla* m_memo = nullptr;
    QToolBar* m_toolBar;
    QToolButton* m_buttons[9] {};
    TPanelFindSQL* m_find = nullptr;
    TReplacePanelSQL* m_replace = nullptr;
};
