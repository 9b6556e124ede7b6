#pragma once
// The vertical record view without its window: the current record of a dataset as one row
// per field (DESCRIZIONE, the field's display name; Valore, its value as text), and the name
// schema of "field=display name" rows that gives the display names.
//
// The schema comes from a text file or from the project's field-name mapping rule (kind 65,
// the rule with the lowest number): LoadSchemaFromProject replaces the rows, so showing the
// view again never repeats them. SaveSchemaToProject rewrites the rule it loaded (or the one
// it saved before); only a project without one gets a new rule.

#include <QString>
#include <QStringList>
#include <memory>

class TImportManager;

namespace plat {
class DataSet;
class MemTable;
} // namespace plat

class TVerticalGridCore {
public:
    TVerticalGridCore();
    ~TVerticalGridCore();
    TVerticalGridCore(const TVerticalGridCore&) = delete;
    TVerticalGridCore& operator=(const TVerticalGridCore&) = delete;

    // "Campi non vuoti", "Abilita la mappatura campi".
    bool OnlyNotEmpty = true;
    bool MappingEnabled = true;
    QStringList Schema;

    // The view table: DESCRIZIONE (250), Valore (255), created on first use.
    plat::MemTable& View();
    // The display name of a field: the first schema row naming it (ignoring case) while the
    // mapping is on, else the name itself.
    QString DisplayName(const QString& fieldName) const;
    // Fills the view from the current record of record (nothing for none); the view stays on
    // the row whose DESCRIZIONE begins with the one it was on.
    void Rebuild(plat::DataSet* record);

    // The schema rows of the lowest kind-65 rule; false (schema emptied) when there is none.
    bool LoadSchemaFromProject(const TImportManager& project);
    // The lines of a text file; FileError when it cannot be read.
    void LoadSchemaFile(const QString& path);
    // Every row followed by U+0008.
    QString SchemaParameters() const;
    // Writes the schema into the rule loaded or saved before, else into a new kind-65 rule
    // (colour olive); the project is marked modified. Returns the rule's number.
    int SaveSchemaToProject(TImportManager& project);
    int RuleNumber() const { return m_ruleNumber; }

private:
    std::unique_ptr<plat::MemTable> m_view;
    int m_ruleNumber = 0;
};
