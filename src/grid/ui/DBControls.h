#pragma once
// The data-aware editors of the record form, each tied to one field through a
// TFieldDataLink (widgets/core/TFieldDataLink.h): an edit line, a check box, a memo and a
// record navigator. A change typed by the user puts the dataset in edit state (or, when the
// field cannot be modified, shows the field again); the value is written into the field
// when the focus leaves the editor or the navigator posts or moves.
//
// Number keys: an integer edit takes digits and a leading "-"; a decimal edit also takes
// the decimal separator of the format settings, a typed "." or "," becoming it. Other keys
// are dropped silently.

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

class QToolButton;
class TDataSource;
class TFieldDataLink;

class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    enum KeyFilter { kfAll, kfInteger, kfDecimal };
    explicit TDBEdit(QWidget* parent = nullptr);
    ~TDBEdit() override;
    void Bind(TDataSource* source, const QString& fieldName);
    TFieldDataLink& Link() { return *m_link; }
    KeyFilter keyFilter = kfAll;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    TFieldDataLink* m_link;
};

class TDBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TDBCheckBox(const QString& text, QWidget* parent = nullptr);
    ~TDBCheckBox() override;
    void Bind(TDataSource* source, const QString& fieldName);
    TFieldDataLink& Link() { return *m_link; }

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    TFieldDataLink* m_link;
};

class TDBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* parent = nullptr);
    ~TDBMemo() override;
    void Bind(TDataSource* source, const QString& fieldName);
    TFieldDataLink& Link() { return *m_link; }

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    TFieldDataLink* m_link;
    bool m_loading = false;
};

// First, prior, next, last, insert, delete (asked first), edit, post, cancel. The editors'
// typed values are written before a post or a move; an error is shown to the user.
class TDBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel };
    explicit TDBNavigator(QWidget* parent = nullptr);
    void SetDataSource(TDataSource* source);
    QToolButton* button(Button b) const { return m_buttons[b]; }
    void BtnClick(Button b);
    // Enables the buttons by the dataset's state.
    void UpdateButtons();

private:
    TDataSource* m_source = nullptr;
    QToolButton* m_buttons[9] = {};
};
