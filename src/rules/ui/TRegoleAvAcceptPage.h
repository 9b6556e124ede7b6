#pragma once
// The page "Accetta" of the advanced rule window: an accept rule (13) keeps only the origin
// records whose selected origin field meets one condition; the conditions and the value box
// follow the field's category (text, date, number, boolean).

#include <QWidget>
#include <optional>

#include "project/core/tRegola.h"

class ConditionPages;
class QLabel;
class TImportManager;
class TRegoleAvDlg;

class TRegoleAvAcceptPage : public QWidget {
    Q_OBJECT

public:
    TRegoleAvAcceptPage(TRegoleAvDlg& dlg, TImportManager& pm, QWidget* parent = nullptr);
    // Makes the page and adds it to the window as page 6.
    static void Register(TRegoleAvDlg& dlg, TImportManager& pm);

    QLabel* Label45 = nullptr;
    QLabel* Label46 = nullptr;
    ConditionPages* Notebook1 = nullptr;

private:
    std::optional<tRegola> RegolaAccetta(bool quiet);
    void CaricaAccetta(const tRegola& rule);
    void fieldsChanged();

    TRegoleAvDlg& m_dlg;
    TImportManager& m_pm;
};
