#pragma once
// The name and value rows of the two variables dialogs ("Variabili" for the project variables,
// "Variabili query" for the query editor's), without a window: each row a name and its value,
// read and written as "name=value" lines (the name runs to the first "="). The window's grid
// binds to this model: column 0 the name, column 1 the value.
//
// Names are unique without regard to letter case: an edit that would give a second row an
// existing name, or an empty one, is refused. With fixed names only values can be edited.

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class ValueListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ValueListModel(bool namesEditable, QObject* parent = nullptr);
    ~ValueListModel() override;

    // The rows of the lines, every one kept as it is; a line without "=" is a name with an
    // empty value.
    void setLines(const QStringList& lines);
    QStringList lines() const;

    int Count() const { return int(m_rows.size()); }
    QString Name(int row) const;
    QString Value(int row) const;
    // The row of the name (letter case ignored); -1 when none.
    int Find(const QString& name) const;

    // "+": the row of that name (letter case ignored) is deleted and the pair appended as
    // the last row. Nothing for an empty name.
    void AddOrReplace(const QString& name, const QString& value);
    // "-": deletes the row; nothing outside the rows.
    void DeleteRow(int row);

    // After the user edited a cell through a view: the row, the row's name and the new text
    // of the edited cell (either column).
    std::function<void(int row, const QString& name, const QString& text)> OnSetEditText;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool m_namesEditable;
    std::vector<std::pair<QString, QString>> m_rows;
};
