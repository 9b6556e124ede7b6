#pragma once
// "Tabella Lookup": the small tool window beside the rule list that shows the fields of the
// table a lookup rule reads, where the user links lookup fields to destination fields. The
// same window serves every lookup rule; "Close" hides it.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TImportManager;
class TListBoxLookup;
class LookupListView;
struct tRegola;

class TLocateTableDlg : public QDialog {
    Q_OBJECT

public:
    explicit TLocateTableDlg(QWidget* parent = nullptr);

    // Fills the window for the lookup rule (kind 17) with item text itemText: its table
    // through the origin or the destination endpoint, its link number. False when the
    // rule's table cannot be had (the window is then left as it was).
    bool ShowLookup(TImportManager& manager, const tRegola& rule, const QString& itemText);

    TListBoxLookup* lookup() const { return m_lookup; }
    LookupListView* ListBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* SearchOrg = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;

private:
    TListBoxLookup* m_lookup;
};
