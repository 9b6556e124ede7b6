#pragma once
// The label at the top of a rule dialog: one sentence saying what the rule being edited
// will do, computed from its pattern (TestoBase) and the dialog's field lists by Update().
// Its font is bold Tahoma 8 whatever the form gives it.

#include <QLabel>
#include <functional>

class TListBoxField;
class TListBoxLookup;

class TLabelImport : public QLabel {
    Q_OBJECT

public:
    explicit TLabelImport(QWidget* parent = nullptr);

    QString TestoBase;
    // The list that fills "#O#": a field list, or a lookup list (then its table is named).
    TListBoxField* ListBoxFieldOrg = nullptr;
    TListBoxLookup* ListBoxLookupOrg = nullptr;
    TListBoxField* ListBoxFieldDest = nullptr;
    // Supplies the texts of "#L#", "#L1#", "#L2#", "#L3#".
    std::function<void(QObject* sender, QString&, QString&, QString&, QString&)> OnGetItemList;
    bool HideTable = false;

    // Recomputes the caption.
    void Update();
};
