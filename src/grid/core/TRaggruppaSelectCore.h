#pragma once
// One option window of the data analysis without its window: a check list in one of three
// roles. A value filter lists the distinct values of a grouping field; the ticked ones
// become a filter over the analysed table, and "Raggruppa x" asks for totals per value. A
// field list names the result's measures to show. A group chooser lists the table's fields,
// the ticked ones becoming the new grouping fields.
//
// The filter names its field quoted and carries the ticked values as bound parameters ("?"),
// each in the type the value list gave it, so a value never becomes SQL text and a number
// compares as a number.
//
// The window binds its list view to the model; a tick, a box or a button sets Changed and
// raises OnRulesChange, which the analysis answers by running again.

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <vector>

namespace plat {
class DataSet;
} // namespace plat

// The filter of a value window: SQL text with "?" marks and the values they take, in order.
struct AnalysisFilter {
    QString text;
    QVariantList values;
    bool empty() const { return text.isEmpty(); }
};

class TRaggruppaSelectCore : public QAbstractListModel {
    Q_OBJECT
public:
    enum Mode { ValueFilter = 0, FieldList = 1, GroupChooser = 2 };
    // Beyond this many ticked values (and not all of them) a filter is refused.
    static constexpr int kMaxChecked = 40;

    explicit TRaggruppaSelectCore(QObject* parent = nullptr);
    ~TRaggruppaSelectCore() override;

    // Value filter of fieldName: the first field of every row of values, all ticked (a
    // null is the empty item).
    void SetValues(const QString& fieldName, plat::DataSet& values);
    // Field list: the names of the fields of dataSet from firstIndex on (without the
    // change-tracking fields of remote tables), all ticked.
    void SetFields(plat::DataSet& dataSet, int firstIndex);
    // Group chooser: the current grouping fields ticked, then the other fields of dataSet
    // unticked, in field order.
    void SetGroupFields(plat::DataSet& dataSet, const QStringList& groupFields);

    int SelectMode = ValueFilter;
    QString FieldName;
    bool IncludeNull = true; // "Includi valori NULL"
    bool GroupBy = false; // "Raggruppa x <field>"
    bool Changed = false;
    std::function<void(TRaggruppaSelectCore&)> OnRulesChange;

    int Count() const { return int(m_items.size()); }
    QString ItemText(int row) const;
    QVariant ItemValue(int row) const;
    bool Checked(int row) const;
    void SetChecked(int row, bool checked);
    // SpeedButton1 / SpeedButton2: every item ticked or unticked, one change.
    void CheckAll(bool checked);
    QStringList CheckedItems() const;
    // The boxes under the list.
    void SetIncludeNull(bool on);
    void SetGroupBy(bool on);

    // The filter of a value window; empty when every item, or none, is ticked. tooMany is
    // set (and the filter empty) when more than kMaxChecked are ticked and some are not.
    AnalysisFilter GetFiltro(bool& tooMany) const;
    // The first item whose text starts with text (letter case ignored); -1 for none or for
    // an empty text.
    int Search(const QString& text) const;
    // "Conferma" of the group chooser: the ticked names joined by ",".
    QString ConfirmedGroups() const { return CheckedItems().join(u','); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Item {
        QString text;
        QVariant value;
        bool checked = true;
    };
    void reset(std::vector<Item> items);
    void changed();

    std::vector<Item> m_items;
};
