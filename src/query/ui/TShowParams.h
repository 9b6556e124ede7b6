#pragma once
// TShowParams: "Visualizza parametri", the output and result parameters of a stored
// procedure after it ran, one read-only TPanelQV row each ("Chiudi" closes).

#include <QDialog>
#include <vector>

class QScrollArea;
class StoredProcCall;
class TPanelQV;

class TShowParams : public QDialog {
    Q_OBJECT
public:
    explicit TShowParams(QWidget* parent = nullptr);

    StoredProcCall* StoredProc = nullptr; // not owned
    // Creates the rows (the show step).
    void BuildRows();
    std::vector<TPanelQV*> rows() const { return m_rows; }

    QScrollArea* ScrollBox1 = nullptr;

private:
    QWidget* m_host = nullptr;
    std::vector<TPanelQV*> m_rows;
};
