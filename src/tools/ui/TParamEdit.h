#pragma once
// TParamEdit, "Param Editor": the REST tester's parameter table in data-aware editors on its
// current row (kind, name, value, special tag, replace-with, conversion) with a navigator
// (first, prior, next, last, insert, delete, edit, post). The kind list holds every kind the
// tester offers, the multipart ones too; the special tag offers "NEXTPAGE" and the
// conversion its four conversions. "Conferma" writes and posts the row being edited and
// closes; a value the table refuses is told and the dialog stays open with
// what was typed. "Annulla" cancels the edit or insert under way.

#include <QDialog>
#include <memory>

class QComboBox;
class QPushButton;
class TDBEdit;
class TDBNavigator;
class TDataSource;
class TFieldDataLink;

namespace plat {
class MemTable;
}

class TParamEdit : public QDialog {
    Q_OBJECT
public:
    TParamEdit(plat::MemTable& table, QWidget* parent = nullptr);
    ~TParamEdit() override;

    QComboBox* DBComboBox1 = nullptr; // "Kind:"
    TDBEdit* DBEdit1 = nullptr; // "Name:"
    TDBEdit* DBEdit2 = nullptr; // "Value:"
    QComboBox* DBEdit3 = nullptr; // "Special TAG:"
    TDBEdit* DBEdit4 = nullptr; // "Replace with:"
    QComboBox* DBLookupComboBox1 = nullptr; // "Conversione:"
    TDBNavigator* DBNavigator1 = nullptr;
    QPushButton* Button1 = nullptr; // "Conferma"
    QPushButton* Annulla = nullptr;

    // Writes the editors and posts the row; false (after telling why) when the table refuses.
    bool Button1Click();
    void AnnullaClick();

private:
    plat::MemTable& m_table;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TFieldDataLink> m_kind, m_special, m_conversion;
};
