#pragma once
// TFiltroListaDlg, "Filtro lista": the comparison field (found with the search box) and the
// list file of the grid's list filter, and whether a record passes when its value is in the
// list or when it is not. "Annulla" closes without filtering.

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;
class RadioGroup;

namespace plat {
class DataSet;
} // namespace plat

class TFiltroListaDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFiltroListaDlg(QWidget* parent = nullptr);

    // The names of fields that contain text (compared in capitals); every name for an
    // empty text.
    static QStringList matching(const QStringList& fields, const QString& text);

    QStringList AllFields;
    QString ListFile;
    QString ListField;
    plat::DataSet* ListDataSet = nullptr;
    bool acceptIfPresent() const;

    QLineEdit* SearchOrg;
    QListWidget* ListBox1;
    RadioGroup* RadioGroup1;
    QPushButton* Apply;
    QPushButton* Annulla;

    void ApplyClick();

protected:
    void showEvent(QShowEvent* event) override;
};
