#pragma once
// TQueryVariabili: the window "Variabili query" of the query editor's variables. Only the
// values can be edited; rows are neither added nor deleted. "Salva" closes with OK, "Annulla"
// with Cancel. Opened through the Ui port as "TQueryVariabili" (input and output
// "Variables", name=value lines).

#include <QDialog>

class QPushButton;
class QTableView;
class ValueListModel;

class TQueryVariabili : public QDialog {
    Q_OBJECT

public:
    explicit TQueryVariabili(QWidget* parent = nullptr);
    ~TQueryVariabili() override;

    ValueListModel& Values() const { return *m_values; }

    QTableView* ValueListEditor1 = nullptr;
    QPushButton* Salva = nullptr;
    QPushButton* Button1 = nullptr; // "Annulla"

private:
    ValueListModel* m_values = nullptr;
};
