#pragma once
// Adding and removing a field of the table an endpoint has open, without the window. Where
// the table lives decides how:
// - a table in memory (a file read into memory, a client-dataset file): its rows are copied
//   aside, the table is created again with the new structure and the rows come back by
//   field name; when anything fails the table is created again as it was, with its rows;
// - a database table: one ALTER TABLE statement (the preview, whose names are quoted by the
//   database's rules, or the user's own text). Where the database can take a statement
//   back (PostgreSQL, SQLite, Firebird) it runs inside a savepoint or a transaction of its
//   own, so a failure leaves the table as it was; the endpoint then opens the table again,
//   also after a failure.
// After a change the endpoint's field list is refitted and its changes saved.
//
// The field types are the 51 names "ftUnknown".."ftObject"; the first sixteen (to
// "ftBlob") take a size. A kind-19 rule (side, name, type name, size) makes the project
// create the field again when it runs.

#include <QString>
#include <QStringList>
#include <functional>

class ProgressSink;
class TImporter;

class TAddColonneCore {
public:
    enum class Path { Memory, ClientFile, Database };

    explicit TAddColonneCore(TImporter& endpoint);

    TImporter& Endpoint() const { return m_endpoint; }
    Path StoragePath() const;
    // "ftUnknown", "ftString", ... "ftObject": the position is the type's ordinal.
    static const QStringList& TypeNames();
    static bool HasSize(int ordinal) { return ordinal >= 0 && ordinal <= 15; }
    // The names of the table's fields in capitals, in field order.
    QStringList AvailableFields() const;
    // The statement that adds the field (database path).
    QString PreviewSQL(const QString& name, int typeOrdinal, const QString& defaultValue,
        bool required, const QString& sizeText) const;
    // The size the field gets: 0 for a type without one; ConvertError for a size that is no
    // whole number.
    static int SizeOf(int typeOrdinal, const QString& sizeText);

    // Adds the field; on the database path sql is run as it is. False, with a message, for
    // an empty name ("ID_1") or a name the table has ("ID_2"). Errors of the change pass on,
    // the table as it was.
    bool Add(const QString& name, int typeOrdinal, const QString& sizeText, bool required,
        const QString& defaultValue, const QString& sql);
    // Add, then the kind-19 rule; false when nothing was added.
    bool AddAsRule(const QString& name, int typeOrdinal, const QString& sizeText, bool required,
        const QString& defaultValue, const QString& sql);
    // The kind-19 parameters: side ("0" origin, "1" otherwise), name, type name, size text,
    // each followed by U+0004.
    QString RuleParameters(const QString& name, int typeOrdinal, const QString& sizeText) const;
    // Removes the field listed as listedName (compared ignoring case). False with "ID_3"
    // when empty. Returns the statement run on the database path in LastSQL.
    bool Remove(const QString& listedName);

    bool FieldAdded = false;
    QString LastSQL;
    ProgressSink* Progress = nullptr;
    std::function<void(const QString&)> OnStatus;

private:
    void status(const QString& text) const;
    void runDdl(const QString& sql);
    void afterChange(bool removal);

    TImporter& m_endpoint;
};
