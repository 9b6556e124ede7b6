#pragma once
// TModulGridDB: the record form of a grid: one labelled editor per field of the dataset's
// current record (read-only fields and binary fields shown but not editable). "Conferma"
// writes the changed values and posts the record (a new record being inserted is posted
// too); a value the dataset refuses is shown and the form stays open; "Annulla" cancels a
// record being inserted or edited.

#include <QDialog>
#include <vector>

class QLineEdit;
class QPushButton;

namespace plat {
class DataSet;
} // namespace plat

class TModulGridDB : public QDialog {
    Q_OBJECT
public:
    TModulGridDB(plat::DataSet& dataSet, QWidget* parent = nullptr);

    // The editor of the field at index (in field order).
    QLineEdit* editor(int index) const { return m_edits.at(size_t(index)); }
    QPushButton* Conferma;
    QPushButton* Annulla;

    void CreaControlli();

private:
    void confirm();
    void cancel();

    plat::DataSet& m_dataSet;
    std::vector<QLineEdit*> m_edits;
    QWidget* m_body = nullptr;
};
