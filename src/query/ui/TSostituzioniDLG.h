#pragma once
// TSostituzioniDLG: "Replace", the query editor's mass substitution. It proposes search and
// replace rows for the diagram's tables ("Cerca", "Sostituisci"); the user edits the
// replacements, deletes rows or adds the rows of another table of the origin ("+"), and
// "Procedi" rewrites the text with them all. The rows, the placeholder values and the
// aliases are TSostituzioniDLGCore's; this window shows and edits them.

#include <QDialog>
#include <QStringList>
#include <memory>

class QComboBox;
class QPushButton;
class QTableWidget;
class TQueryManagerQV;
class TSostituzioniDLGCore;

class TSostituzioniDLG : public QDialog {
    Q_OBJECT
public:
    // The model's tables give the proposed rows, its origin's tables the "+" list.
    TSostituzioniDLG(TQueryManagerQV& manager, const QString& text, QWidget* parent = nullptr);
    ~TSostituzioniDLG() override;

    // The text, rewritten once "Procedi" ran.
    QString Text() const { return m_text; }
    // The placeholder values ("placeholder=value") that the rows' templates stand for.
    QStringList Values() const;
    TSostituzioniDLGCore& core() { return *m_core; }

    QTableWidget* ValueListEditor1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr; // "Elimina riga"
    QPushButton* Button2 = nullptr; // "+"
    QPushButton* Aggiungi = nullptr; // "Procedi"

private:
    void FormShow();
    void Button1Click();
    void Button2Click();
    void AggiungiClick();
    void showRows();
    void takeEdits();

    TQueryManagerQV& m_manager;
    QString m_text;
    std::unique_ptr<TSostituzioniDLGCore> m_core;
};
