#pragma once
// The page "Formula" of the advanced rule window: a formula rule (20) writes into the
// destination field the value of an arithmetic formula over origin and destination fields
// ("org.(NAME)", "dest.(NAME)", typed or dropped from a field list), optionally only when
// one field meets a condition ("Applica formula se").

#include <QWidget>
#include <optional>

#include "project/core/tRegola.h"

class ConditionPages;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TImportManager;
class TRegoleAvDlg;

class TRegoleAvFormulaPage : public QWidget {
    Q_OBJECT

public:
    TRegoleAvFormulaPage(TRegoleAvDlg& dlg, TImportManager& pm, QWidget* parent = nullptr);
    // Makes the page and adds it to the window as page 8.
    static void Register(TRegoleAvDlg& dlg, TImportManager& pm);

    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* SearchBox2 = nullptr;
    QListWidget* ListFieldDest = nullptr;
    QCheckBox* CboApplicaRF = nullptr;
    QLineEdit* Edit2 = nullptr;
    ConditionPages* Notebook2 = nullptr;

    // A field dropped on the formula (appended) or on the condition box (replacing it).
    void Edit1DragDrop(bool origin, const QString& field);
    void Edit2DragDrop(bool origin, const QString& field);
    void CboApplicaRFClick();

private:
    std::optional<tRegola> RegolaFormula(bool quiet);
    void CaricaFormula(const tRegola& rule);
    void fieldsChanged();
    void newRule();
    void fillFields();
    int categoryOf(const QString& reference) const;

    TRegoleAvDlg& m_dlg;
    TImportManager& m_pm;
};
