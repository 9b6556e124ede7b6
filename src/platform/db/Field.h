#pragma once
// One field (column) of an open dataset, with the typed access of the data-access library:
// the getters read the dataset's current record, the setters write it (the dataset must be
// in edit or insert state). Values convert between types the way the library's fields do:
//
//   text "12" read AsInteger gives 12; a text that is no number throws ConvertError naming
//   the field; an empty text written to a number, date or boolean field makes it null;
//   a null reads as 0, 0.0, false, "" or an invalid date; floats read as integers round
//   half to even; numbers and dates read as text use the process-wide FormatSettings
//   (decimal separator, short date format, long time format); booleans read as text give
//   "True"/"False" and are written from any prefix of those (case-insensitive) or "1"/"0";
//   a boolean read from text is true when the text starts with T or Y.
//
// A hot loop takes the Field* once (FieldByName) and then reads or writes cells without
// any name lookup. The ...At(RowId) getters read any stored row of the dataset without
// moving the cursor (grid models, virtual tables, streams).
//
// Fields are created by the dataset when it opens and destroyed when it closes.

#include "platform/db/FieldType.h"
#include "platform/db/RowId.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace plat {

struct TextRef;

class DataSet;
class RecordStore;

// Which statements a field takes part in when a dataset's rows are written to a database.
enum ProviderFlag : unsigned {
    pfInUpdate = 0x1, // written by updates and inserts
    pfInWhere = 0x2, // compared in the where clause of updates and deletes
    pfInKey = 0x4, // part of the key that identifies a row
    pfHidden = 0x8
};
using ProviderFlags = unsigned;

class Field {
public:
    using NotifyEvent = std::function<void(Field&)>;
    // displayText is true for the grid's display text, false for the edit text.
    using GetTextEvent = std::function<QString(Field&, bool displayText)>;
    using SetTextEvent = std::function<void(Field&, const QString&)>;

    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    // Structure.
    const QString& FieldName() const { return m_name; }
    FieldType DataType() const { return m_type; }
    ValueKind Kind() const { return m_kind; }
    int Size() const { return m_size; }
    int Precision() const { return m_precision; }
    bool Required() const { return m_required; }
    void setRequired(bool v) { m_required = v; }
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool v) { m_readOnly = v; }
    bool Visible() const { return m_visible; }
    void setVisible(bool v);
    ProviderFlags ProviderFlagsValue() const { return m_providerFlags; }
    void setProviderFlags(ProviderFlags f) { m_providerFlags = f; }
    bool hasProviderFlag(ProviderFlag f) const { return (m_providerFlags & f) != 0; }
    void setProviderFlag(ProviderFlag f, bool on);
    // 1-based position among the dataset's fields, as the library numbers them.
    int FieldNo() const { return m_index + 1; }
    // 0-based position in Fields().
    int Index() const { return m_index; }
    // The caption of the field in grids; the field name unless set.
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void setDisplayLabel(const QString& v) { m_displayLabel = v; }
    // Width in characters for grids: the size of a text field, a width fitting the type
    // otherwise, unless set.
    int DisplayWidth() const;
    void setDisplayWidth(int v) { m_displayWidth = v; }
    QString DisplayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& v) { m_displayFormat = v; }
    QString EditMask() const { return m_editMask; }
    void setEditMask(const QString& v) { m_editMask = v; }
    // The dataset the field belongs to.
    plat::DataSet* DataSet() const { return m_dataSet; }
    // The column of the shared storage that holds this field's cells.
    int column() const { return m_column; }

    // Values of the current record.
    bool IsNull() const { return isNullAt(row()); }
    QString AsString() const { return asStringAt(row()); }
    int AsInteger() const;
    qint64 AsLargeInt() const { return asLargeIntAt(row()); }
    double AsFloat() const { return asFloatAt(row()); }
    double AsCurrency() const;
    // A local-time QDateTime: building one consults the time zone, which costs far more than
    // the cell. Hot loops read AsDate/AsTime or AsFloat (the library's numeric date) instead.
    QDateTime AsDateTime() const { return asDateTimeAt(row()); }
    // The date part (invalid for null); the time of day (invalid for null). Date, time and
    // date-time fields only; other kinds go through AsDateTime.
    QDate AsDate() const { return asDateAt(row()); }
    QTime AsTime() const { return asTimeAt(row()); }
    bool AsBoolean() const { return asBooleanAt(row()); }
    QByteArray AsBytes() const { return asBytesAt(row()); }
    QVariant AsVariant() const { return valueAt(row()); }
    QVariant Value() const { return valueAt(row()); }
    // The value the current record had before the edits not yet committed to the change
    // log (see MemTable::CommitUpdates), or its current value when it has none.
    QVariant OldValue() const;
    // The text grids show (OnGetText with displayText true, else AsString).
    QString DisplayText() const { return displayTextAt(row()); }
    // The text an editor starts from (OnGetText with displayText false, else AsString).
    QString Text() const;

    // Values of any stored row (no cursor move, no event).
    bool isNullAt(RowId row) const;
    QString asStringAt(RowId row) const;
    qint64 asLargeIntAt(RowId row) const;
    double asFloatAt(RowId row) const;
    QDateTime asDateTimeAt(RowId row) const;
    QDate asDateAt(RowId row) const;
    QTime asTimeAt(RowId row) const;
    bool asBooleanAt(RowId row) const;
    QByteArray asBytesAt(RowId row) const;
    QVariant valueAt(RowId row) const;
    // The current record's text as the storage holds it, for a field that keeps texts and a
    // value that is not null; valid until the next write to the dataset. False otherwise.
    bool currentText(TextRef& text) const;
    QString displayTextAt(RowId row) const;

    // Setters of the current record. The dataset must be in edit or insert state
    // (DataSetError otherwise), the field must not be read-only. A text longer than the size
    // of a sized text field is cut to the size. OnValidate runs with the new value in place
    // (an exception from it restores the old value and propagates), then OnChange.
    void setAsString(const QString& v);
    void setAsInteger(int v) { setAsLargeInt(v); }
    void setAsLargeInt(qint64 v);
    void setAsFloat(double v);
    void setAsCurrency(double v);
    void setAsDateTime(const QDateTime& v);
    void setAsDate(const QDate& v);
    void setAsTime(const QTime& v);
    void setAsBoolean(bool v);
    void setAsBytes(const QByteArray& v);
    // A text given as UTF-8: kept as those bytes in a text field (cut as setAsString cuts a
    // text longer than a sized field), written as setAsString writes it into any other.
    void setAsUtf8(const char* data, qsizetype size);
    // A null QVariant clears; other values go to the setter of their type.
    void setAsVariant(const QVariant& v);
    void setValue(const QVariant& v) { setAsVariant(v); }
    // OnSetText when assigned, else setAsString.
    void setText(const QString& v);
    void Clear();

    // Events; unassigned ones cost nothing.
    NotifyEvent OnChange;
    NotifyEvent OnValidate;
    GetTextEvent OnGetText;
    SetTextEvent OnSetText;

    // Error for a value that does not convert, naming this field.
    [[noreturn]] void throwConvert(const QString& what) const;

private:
    friend class DataSet;
    Field(plat::DataSet* dataSet, int index, int column, const QString& name, FieldType type,
        int size, int precision, bool required, bool readOnly);

    RowId row() const;
    RecordStore& store() const;
    void beginWrite() const;
    void endWrite();
    void writeInt(qint64 v);
    void writeDouble(double v);
    void writeText(const QString& v);
    void writeBytes(const QByteArray& v);
    void writeVariant(const QVariant& v);
    void writeNull();
    void writeDateParts(QDate date, QTime time);
    void checkIntRange(qint64 v) const;
    template <class Apply> void writeWithEvents(Apply apply);

    plat::DataSet* m_dataSet;
    int m_index;
    int m_column;
    QString m_name;
    FieldType m_type;
    ValueKind m_kind;
    StorageKind m_storage;
    int m_size;
    int m_precision;
    bool m_required;
    bool m_readOnly;
    bool m_visible = true;
    ProviderFlags m_providerFlags = pfInUpdate | pfInWhere;
    int m_displayWidth = 0;
    QString m_displayLabel;
    QString m_displayFormat;
    QString m_editMask;
};

} // namespace plat
