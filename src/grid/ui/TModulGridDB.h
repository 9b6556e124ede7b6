#pragma once
// TModulGridDB ("Append/Edit Record"): the record form of a grid, generated for its
// dataset: one label and one data-aware editor per visible field, in field order (texts,
// numbers, check boxes, date and time pickers, memos; binary fields get none), a record
// navigator and "Duplica". The editors follow the dataset's current record; what is typed
// is written when the focus leaves an editor or the navigator posts or moves.
//
// "Duplica" appends a record holding the current record's values, except the fields the
// table fills itself (counters, key fields, read-only fields), and shows the record it
// copied. "Chiudi" posts what was typed; closing the window otherwise cancels it.

#include <QDialog>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class TDBNavigator;
class TDataSource;

namespace plat {
class DataSet;
} // namespace plat

class TModulGridDB : public QDialog {
    Q_OBJECT
public:
    explicit TModulGridDB(plat::DataSet& dataSet, QWidget* parent = nullptr);
    ~TModulGridDB() override;

    TDBNavigator* DBNavigator1;
    QPushButton* Button2; // "Duplica"
    QPushButton* Button1; // "Chiudi"
    QScrollArea* ScrollBox1;
    TDataSource& DataSource1() { return *m_source; }

    // Builds the labels and editors (once, by the constructor).
    void CreaControlli();
    // The first editor of a field (null for a hidden field or one without an editor); the
    // second picker of a field with a time.
    QWidget* Editor(const QString& fieldName, int which = 0) const;
    QLabel* Label(const QString& fieldName) const;
    // The duplicate command.
    void Button2Click();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void close1();

    plat::DataSet& m_dataSet;
    std::unique_ptr<TDataSource> m_source;
    QWidget* m_body = nullptr;
};
