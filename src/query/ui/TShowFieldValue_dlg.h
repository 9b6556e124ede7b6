#pragma once
// TShowFieldValue_dlg: "Valori", the distinct values of one field of a dataset in a grid
// ("Chiudi" closes). The values are the query model's ShowValori's; the window shows them.

#include <QDialog>

class QTableView;

namespace plat {
class DataSet;
class DataSetModel;
} // namespace plat

class TShowFieldValue_dlg : public QDialog {
    Q_OBJECT
public:
    explicit TShowFieldValue_dlg(QWidget* parent = nullptr);

    void setValues(plat::DataSet* values, const QString& field);

    QTableView* DBGrid1 = nullptr;

private:
    plat::DataSetModel* m_model = nullptr;
};
