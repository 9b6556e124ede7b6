#pragma once
// SqlSearchStrip: what the find strip and the find-and-replace strip of the editor bar share:
// the search text, the down and up buttons, the case and whole-word options and the counter,
// on the bar's colour. A change of the text or an option starts the search again
// (ChangeSearch); a button or a key of the search text takes a step (Cerca). Each strip adds
// its own controls into the row at its places.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QsciScintilla;

class SqlSearchStrip : public QWidget {
    Q_OBJECT

public:
    void SetEditor(QsciScintilla* editor) { m_editor = editor; }
    QComboBox* GetComboSearch() const { return m_combo; }
    QCheckBox* CaseSensitive() const { return m_case; }
    QCheckBox* ParolaIntera() const { return m_word; }
    QLabel* Counter() const { return m_label; }
    QToolButton* DownButton() const { return m_down; }
    QToolButton* UpButton() const { return m_up; }

    virtual void Cerca(bool forward) = 0;
    void CercaAvanti() { Cerca(true); }
    virtual void ChangeSearch() = 0;

protected:
    // The strip named objectName. afterCombo stands right of the search text and afterWord
    // right of the options, when given; withFindKeys lets F3 step forward and F4 backward
    // besides the Enter key.
    SqlSearchStrip(const QString& objectName, QWidget* parent);
    void layOut(QWidget* afterCombo, QWidget* afterWord, bool withFindKeys);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* e) override;

    QsciScintilla* m_editor = nullptr;
    QComboBox* m_combo;
    QToolButton* m_down;
    QToolButton* m_up;
    QCheckBox* m_case;
    QCheckBox* m_word;
    QLabel* m_label;

private:
    bool m_findKeys = false;
};
