/*
 * Shows one record as a two-column table in memory, with a row for each field: its display name
 * and its value. The names come from Schema, a list of "field=label" rows read from a project rule
 * or a text file and used when MappingEnabled is set. Loading a schema does not refresh the table,
 * so Rebuild has to follow. The rule number remembered on loading from a project decides which
 * rule a later save updates.
 */
#include "grid/core/TVerticalGridCore.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "project/core/RuleKind.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

#include <QFile>

namespace {

// Ends each schema row in the rule's parameters, so a row containing this character would come
// back as two.
const QChar kSchemaSep(0x0008);

TTipoRegola schemaKind()
{
    return kindNumber(RuleKind::RecordViewNames);
}

} // namespace

TVerticalGridCore::TVerticalGridCore() = default;
TVerticalGridCore::~TVerticalGridCore() = default;

// Created on first use and then kept, so callers can hold on to the same table across rebuilds.
// The fields are looked up only after CreateDataSet has run.
plat::MemTable& TVerticalGridCore::View()
{
    if (!m_view) {
        m_view = std::make_unique<plat::MemTable>();
        m_view->FieldDefs().Add(QStringLiteral("DESCRIZIONE"), plat::FieldType::ftString, 250);
        m_view->FieldDefs().Add(QStringLiteral("Valore"), plat::FieldType::ftWideString, 255);
        m_view->CreateDataSet();
        m_view->FieldByName(QStringLiteral("DESCRIZIONE"))->setDisplayWidth(100);
        m_view->FieldByName(QStringLiteral("Valore"))->setDisplayWidth(100);
        // The columns keep their names; their headers speak the interface's language.
        m_view->FieldByName(QStringLiteral("DESCRIZIONE"))
            ->setDisplayLabel(plat::txt("TVerticalGrid_Description", "DESCRIZIONE"));
        m_view->FieldByName(QStringLiteral("Valore"))
            ->setDisplayLabel(plat::txt("TVerticalGrid_Value", "Valore"));
    }
    return *m_view;
}

QString TVerticalGridCore::DisplayName(const QString& fieldName) const
{
    if (MappingEnabled) {
        for (const QString& row : Schema) {
            const qsizetype eq = row.indexOf(QLatin1Char('='));
            // The first matching row wins and only its first "=" splits it: "PREZZO=Netto=IVA"
            // gives "Netto=IVA". A row with nothing before the "=" is passed over.
            if (eq > 0 && row.left(eq).compare(fieldName, Qt::CaseInsensitive) == 0)
                return row.mid(eq + 1);
        }
    }
    return fieldName;
}

void TVerticalGridCore::Rebuild(plat::DataSet* record)
{
    plat::MemTable& v = View();
    // The description of the current row is saved before the table is emptied, so the same row can
    // be looked for afterwards.
    QString current;
    if (v.RecordCount() > 0)
        current = v.FieldByName(QStringLiteral("DESCRIZIONE"))->AsString();
    v.DisableControls();
    v.EmptyDataSet();
    if (record && record->Active() && record->RecordCount() > 0) {
        plat::Field* desc = v.FieldByName(QStringLiteral("DESCRIZIONE"));
        plat::Field* value = v.FieldByName(QStringLiteral("Valore"));
        for (const plat::Field* f : record->Fields()) {
            if (OnlyNotEmpty && f->IsNull())
                continue;
            v.Append();
            desc->setAsString(DisplayName(f->FieldName()));
            // A null field leaves the value unset instead of writing an empty text.
            if (!f->IsNull())
                value->setAsString(f->AsString());
            v.Post();
        }
    }
    v.First();
    if (!current.isEmpty())
        v.Locate(QStringLiteral("DESCRIZIONE"), current, plat::loPartialKey);
    v.EnableControls();
}

bool TVerticalGridCore::LoadSchemaFromProject(const TImportManager& project)
{
    // Cleared before the search, so a project without such a rule leaves no schema and the rule
    // number 0, which makes the next save add a rule.
    Schema.clear();
    m_ruleNumber = 0;
    for (const auto& [number, rule] : project.MapRegole) {
        if (rule.Tipo != schemaKind())
            continue;
        for (const QString& piece : rule.Parametri.split(kSchemaSep, Qt::SkipEmptyParts))
            Schema << piece;
        m_ruleNumber = number;
        return true;
    }
    return false;
}

void TVerticalGridCore::LoadSchemaFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw plat::FileError(
            path, QStringLiteral("Cannot open %1: %2").arg(path, f.errorString()));
    QStringList rows;
    const QString text = QString::fromUtf8(f.readAll());
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            rows << line;
    }
    // Assigned only after the whole file is read, so a failed open leaves the old schema. The rule
    // number is untouched, and a later save still updates the same rule.
    Schema = rows;
}

QString TVerticalGridCore::SchemaParameters() const
{
    QString p;
    for (const QString& row : Schema)
        p += row + kSchemaSep;
    return p;
}

int TVerticalGridCore::SaveSchemaToProject(TImportManager& project)
{
    auto it = project.MapRegole.find(m_ruleNumber);
    // The remembered rule may have been removed or its number taken by another kind since loading;
    // in both cases a new rule is added instead of overwriting a foreign one.
    if (m_ruleNumber == 0 || it == project.MapRegole.end() || it->second.Tipo != schemaKind()) {
        m_ruleNumber = project.AddRegolaAvanzata(schemaKind(), QStringLiteral(" "),
            QStringLiteral(" "), SchemaParameters(), plat::TColor(0x008080), 0);
    } else {
        it->second.Parametri = SchemaParameters();
        if (RuleListModel* list = project.ListBoxRegole())
            list->Invalidate();
    }
    project.SetStato(spModified);
    return m_ruleNumber;
}
