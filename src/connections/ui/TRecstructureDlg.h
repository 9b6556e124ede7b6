#pragma once
// TRecstructureDlg: the window "Ristruttura tabella" of an endpoint's memory table: a grid
// of "FieldName", "FieldType" (a pick list of the type names) and "Size", "Aggiungi nuovo
// campo", "Elimina campo", "Modifica struttura" ("Save" when a new table is defined) and
// "Annulla". The rebuild is TRecstructureCore's; a refused one is told and the window stays
// open. Opened through TRecstructure::Execute as "TRecstructureDlg" (input "restructure").

#include <QDialog>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
class TRecstructure;
class TRecstructureCore;

class TRecstructureDlg : public QDialog {
    Q_OBJECT

public:
    explicit TRecstructureDlg(TRecstructure& links, QWidget* parent = nullptr);
    ~TRecstructureDlg() override;

    TRecstructureCore& Core() { return *m_core; }

    QLabel* Label1 = nullptr; // "Struttura tabella"
    QTableView* DBGrid1 = nullptr;
    QStandardItemModel* Structure = nullptr; // "FieldName", "FieldType", "Size"
    QPushButton* Button1 = nullptr; // "Aggiungi nuovo campo"
    QPushButton* Button2 = nullptr; // "Elimina campo"
    QPushButton* Button3 = nullptr; // "Modifica struttura" / "Save"
    QPushButton* Button4 = nullptr; // "Annulla"

    void AddRow(const QString& name, const QString& type, int size);
    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    std::unique_ptr<TRecstructureCore> m_core;
};
