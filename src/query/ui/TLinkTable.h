#pragma once
// The join list ("Link Table"): one line per join of the query; "Modifica JOIN" (or a double
// click) retypes a join in the join dialog opened on its own type and connector, "Elimina
// JOIN" deletes it, "Aggiorna risultato" (shown after an edit) runs the query again. What the
// buttons do is TLinkTableCore's.

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class TLinkTableCore;

class TLinkTable : public QDialog {
    Q_OBJECT

public:
    explicit TLinkTable(TLinkTableCore& core, QWidget* parent = nullptr);

    QLabel* Regole;
    QListWidget* ListBox1;
    QPushButton* Chiudi;
    QPushButton* Modifica;
    QPushButton* Button1; // Elimina JOIN
    QPushButton* Button2; // Aggiorna risultato

private:
    void FitLinkList();
    void ModificaClick();
    void Button1Click();

    TLinkTableCore& m_core;
};
