#pragma once
// The mapping folder: per mapping name (a dialect code such as "FB", "PG", "MYSQL") a type
// map "<name>.txt" that turns field-type names into column types, and up to nine statement
// templates "<name>_SeqAutoInc.txt", "<name>_index.txt", ... that write sequences,
// triggers and indexes. The files ship in the program's data folder (plat::Folders::
// mappingDir()); their content is data, the program knows no dialect by heart.
//
// Type map lines are "key=value": the key is everything before the first "=" (not trimmed,
// compared ignoring case, the first of equal keys wins), the value everything after it; a
// line without "=" or with an empty value maps nothing. Files are read with the text-file
// rule (a BOM decides, else valid UTF-8, else the legacy code page).

#include <QString>
#include <QStringList>
#include <array>

namespace plat {
enum class FieldType : unsigned char;
}

class MappingSet {
public:
    // The statement templates of a set, in the order they are loaded.
    enum Template {
        SeqAutoInc,
        TriggerAutoInc,
        TriggerAutoIncDrop,
        SeqAutoIncDrop,
        SeqAutoIncSetValue,
        IndexUnique,
        Index,
        TriggerUpdate,
        TriggerDelete,
        TemplateCount
    };

    // The key of a field type in a type map: one of 36 type names ("ftString", ...), or
    // "ftunkow" for every other type.
    static QString typeName(plat::FieldType type);
    // The field type a key names, spelled exactly; ftUnknown for any other text.
    static plat::FieldType typeFromName(const QString& name);

    // The file-name suffix of a template ("_SeqAutoInc.txt", ...).
    static QString templateSuffix(Template kind);
    // folder/fileName. Without a folder: the file of the user's mapping folder when it is
    // there (the mapping editor saves there), else the one of the program's mapping folder.
    static QString filePath(const QString& fileName, const QString& folder = {});
    // The user's mapping folder: "mapping" in the user data folder. The program's folder is
    // never written.
    static QString userFolder();
    // The lines of a mapping file (line ends CR LF, LF or CR); throws plat::FileError when it
    // exists but cannot be read.
    static QStringList readLines(const QString& path);

    // The value of key in a type map's lines; "" when no line has it.
    static QString mapValue(const QStringList& lines, const QString& key);

    // Loads the set of mappingName: its type map, else "vuoto.txt"; false (and nothing
    // changed) when neither exists. Every template is loaded; a missing one is empty.
    bool load(const QString& mappingName, const QString& folder = {});

    const QString& name() const { return m_name; }
    const QStringList& typeMap() const { return m_typeMap; }
    const QStringList& templateLines(Template kind) const { return m_templates[kind]; }

    // The column type of a field type: the mapped value with the first "<SIZE>",
    // "<PRECISION>" and "<FIELD>" filled in; a type without a value gives its type name
    // followed by "Errore campo non mappato".
    QString columnType(
        plat::FieldType type, int size, int precision, const QString& fieldText) const;

    // One template block, expanded line by line (every occurrence of each placeholder the
    // kind knows; inserted text is not searched again). Block form puts "<SCRIPT>" and
    // "</SCRIPT>" around it, GO form a "GO" line after it; an empty sequence or trigger
    // template gives nothing. Index templates give one line: every expanded line followed by
    // a blank (an empty line for an empty template), always with their marker.
    QStringList expand(Template kind, const QString& name, const QString& table,
        const QString& field, const QString& seqName, bool blockForm) const;

private:
    QString m_name;
    QStringList m_typeMap;
    std::array<QStringList, TemplateCount> m_templates;
};
