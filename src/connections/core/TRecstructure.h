#pragma once
// The restructure of an endpoint's memory table: its field list edited (names, types,
// sizes) and the table rebuilt with its rows carried over by field name; or, without a
// table, a new empty memory table saved as a file.
//
// TRecstructure holds the links its opener refreshes before every Execute, which shows the
// dialog ("TRecstructureDlg", input "restructure"). TRecstructureCore is what the dialog
// does, without its window. The rebuild is whole or nothing: a field list that cannot be
// built (an empty or repeated name, an unknown type) changes nothing, and a failure while
// the rows are carried over (a value the new type cannot take) puts the table back as it
// was, structure and rows, from the backup taken first. Either way the reason is given.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class DataSourceLink;
class TImporter;
class TListBoxField;

namespace plat {
class DataSet;
class Field;
class MemTable;
enum class FieldType : unsigned char;
}

class TRecstructure {
public:
    DataSourceLink* DataSource = nullptr; // its dataset is the table to restructure
    QString DefaultExt; // the endpoint's kind code, held for the opener
    std::function<void(TRecstructure*)> OnChangeStructure; // held for the opener
    QString FilePath; // folder of the new table's file
    QString TableName; // file name of the new table
    TImporter* Importer = nullptr;
    TListBoxField* ListField = nullptr; // refreshed after a rebuild; may be null

    // The name of field's type ("ftWideString").
    static QString TypeToStr(const plat::Field& field);
    // Shows the dialog; after OK the field list is refreshed. True on OK.
    bool Execute();
};

class TRecstructureCore {
public:
    struct Row {
        QString name; // "FieldName"
        QString type; // "FieldType"
        int size = 0; // "Size"
    };
    enum class Outcome {
        Done, // rebuilt, or the new table written
        NotMemory, // "function available for memory tables": nothing changed
        Refused, // the field list or the copy failed: nothing changed, Error says why
    };

    explicit TRecstructureCore(TRecstructure& links);
    ~TRecstructureCore();

    // The table to restructure (null: a new table is defined).
    plat::DataSet* Table() const { return m_table; }
    // The type names the pick list offers: every type but ftUnknown, ftString first.
    static QStringList TypeNames();
    // Whether a row's size is kept for type; other types get 0.
    static bool KeepsSize(plat::FieldType type);
    // The grid's rows for the table's fields, in order; empty without a table.
    std::vector<Row> Rows() const;
    // The row "Aggiungi nuovo campo" appends.
    static Row NewRow();

    // Rebuilds the table (or writes the new one) with rows' fields.
    Outcome Rebuild(const std::vector<Row>& rows);
    QString Error() const { return m_error; }
    // The file the new table is written to.
    QString NewTableFile() const;

private:
    TRecstructure& m_links;
    plat::DataSet* m_table = nullptr;
    std::unique_ptr<plat::MemTable> m_backup;
    QString m_error;
};
