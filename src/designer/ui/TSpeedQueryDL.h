#pragma once
// TSpeedQueryDL: the quick SQL window of the destination ("SpeedQueryDL"). The statement in
// the editor runs on the destination ("Button1") or over a private copy of the destination's
// table known as "REGISTROALDER" ("Button2"), whose rows the grid then shows; "DATAS" shows
// the destination's own table. What the buttons do is TSpeedQueryDLCore's; an error is shown
// and the window stays with the statement.
//
// Opened through the Ui port as "TSpeedQueryDL" (input "importer", the destination) from the
// main window's "Esegui query destinazione..", an entry the menu keeps hidden.

#include <QDialog>
#include <memory>

class QPushButton;
class TBarraSQL;
class TDBGridImport;
class TImporter;
class TSpeedQueryDLCore;
class TSynMemoSQL;

class TSpeedQueryDL : public QDialog {
    Q_OBJECT

public:
    explicit TSpeedQueryDL(TImporter* destination, QWidget* parent = nullptr);
    ~TSpeedQueryDL() override;

    TSpeedQueryDLCore& Core() const { return *m_core; }

    TBarraSQL* BarraSQL2 = nullptr;
    TSynMemoSQL* Memo2 = nullptr;
    TDBGridImport* DBGrid1 = nullptr;
    QPushButton* Button1 = nullptr; // on the destination
    QPushButton* Button2 = nullptr; // over the copy
    QPushButton* Button3 = nullptr; // "DATAS": the destination's table

    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    std::unique_ptr<TSpeedQueryDLCore> m_core;
};
