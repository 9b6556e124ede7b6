// The backup table of a table with the triggers that record its deleted and changed rows, and
// the foreign-key scripts of a table and of a diagram's table window.
#include "dbobjects/core/CatalogueReader.h"
#include "dbobjects/core/DdlStatements.h"
#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/core/TSQLConvert.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/FieldType.h"

namespace dbobjects {

namespace {

constexpr qsizetype kMaxLine = 1024;
constexpr qsizetype kFirstCut = 900; // 0-based: the 901st character

} // namespace

bool TSQLConvert::NotInExclusi(const QStringList& exclusi, const QString& field)
{
    if (exclusi.isEmpty())
        return true;
    if (field == QLatin1String("IDOP"))
        return false;
    return !exclusi.contains(field, Qt::CaseInsensitive);
}

QStringList TSQLConvert::splitLongLine(const QString& line)
{
    QStringList out;
    QString rest = line;
    while (rest.size() > kMaxLine) {
        // The first blank from the 901st character on, when the part it ends fits; else the
        // last blank that keeps the part within the limit.
        qsizetype cut = rest.indexOf(u' ', kFirstCut);
        if (cut < 0 || cut >= kMaxLine) {
            cut = rest.lastIndexOf(u' ', kMaxLine - 1);
            if (cut <= 0)
                break;
        }
        out << rest.left(cut + 1);
        rest = rest.mid(cut);
    }
    out << rest;
    return out;
}

void TSQLConvert::SQLCreateTableBack(const DdlStructure& s, const QString& table, bool script,
    QStringList& out, const QStringList& exclusi, const QStringList& deleteTrigger,
    const QStringList& updateTrigger)
{
    if (script)
        out << QStringLiteral("<SCRIPT>");
    out << QStringLiteral("CREATE TABLE ")
            + quoted(QStringLiteral("TBACK") + FixName(GetTableName(table)));
    out << QStringLiteral("(");
    bool first = true;
    for (const DdlField& f : s.fields) {
        out << columnLine(s, f, first, false);
        first = false;
    }
    const QString comma = s.fields.empty() ? QString() : QStringLiteral(",");
    out << comma + quoted(QStringLiteral("DATABACK")) + u' '
            + MappingSet::mapValue(m_set.typeMap(), QStringLiteral("ftDate"));
    out << QStringLiteral(",") + quoted(QStringLiteral("IDDELETING")) + u' '
            + MappingSet::mapValue(m_set.typeMap(), QStringLiteral("ftSmallInt"));
    out << QStringLiteral(")") << (script ? QStringLiteral("</SCRIPT>") : QStringLiteral("GO"));
    if (!deleteTrigger.isEmpty())
        SQLCreateTriggerBackupDelete(s, table, script, out, exclusi, deleteTrigger);
    if (!updateTrigger.isEmpty())
        SQLCreateTriggerBackupDelete(s, table, script, out, exclusi, updateTrigger);
}

void TSQLConvert::SQLCreateTriggerBackupDelete(const DdlStructure& s, const QString& table,
    bool script, QStringList& out, const QStringList& exclusi, const QStringList& trigger)
{
    if (script && !trigger.isEmpty())
        out << QStringLiteral("<SCRIPT>");
    // "<TABLE>" is a name stem ("TBACK<TABLE>", "TD_<TABLE>"): the templates put the
    // dialect's quotes around it, so a quote inside the name is doubled here.
    QString tableStem = FixName(GetTableName(table));
    tableStem.replace(Syntax.quoteClose, QString(2, Syntax.quoteClose));
    QStringList fields, oldFields, rules;
    for (const DdlField& f : s.fields) {
        if (!NotInExclusi(exclusi, f.name))
            continue;
        // The backup table's columns are written as the table's are; OLD and NEW name the
        // columns of the table as it stands.
        const QString own = quoted(f.name);
        fields << quoted(CheckFieldName(f.name));
        oldFields << QStringLiteral("OLD.") + own;
        rules << QStringLiteral("NEW.") + own + QStringLiteral(" <> OLD.") + own;
    }
    const QString fieldText = fields.join(u',');
    const QString oldText = oldFields.join(u',');
    const QString rulesText = rules.join(QStringLiteral(" OR "));
    for (const QString& line : trigger) {
        QString expanded;
        qsizetype pos = 0;
        // Every placeholder in one pass, so that inserted text is never searched again.
        while (pos < line.size()) {
            const QStringView at = QStringView(line).mid(pos);
            if (at.startsWith(u"<TABLE>")) {
                expanded += tableStem;
                pos += 7;
            } else if (at.startsWith(u"<FIELD>")) {
                expanded += fieldText;
                pos += 7;
            } else if (at.startsWith(u"<OLDFIELD>")) {
                expanded += oldText;
                pos += 10;
            } else if (at.startsWith(u"<UPDRULES>")) {
                expanded += rulesText;
                pos += 10;
            } else {
                expanded += line.at(pos++);
            }
        }
        out << splitLongLine(expanded);
    }
    if (!trigger.isEmpty())
        out << (script ? QStringLiteral("</SCRIPT>") : QStringLiteral("GO"));
}

void TSQLConvert::SQLCreateConstraingTable(
    const QString& table, QStringList& create, QStringList& drop)
{
    if (!Importer)
        return;
    TImportInfo info;
    info.BindImporter(Importer);
    std::vector<catalogue::ForeignKey> keys;
    if (!info.GetForeignKeys(table, keys))
        return;
    SQLCreateConstraingTable(table, keys, create, drop);
}

void TSQLConvert::SQLCreateConstraingTable(const QString& table,
    const std::vector<catalogue::ForeignKey>& keys, QStringList& create, QStringList& drop)
{
    // The statements run on the destination: its names and its quoting, as the tables were
    // written (the catalogue's names are the origin's own, bare).
    const bool mysql = Syntax.quoteOpen == u'`';
    // Without NamesByOrigin the tables keep the catalogue's names, quoted as they stand.
    const auto tableToken = [this](const QString& name) {
        return NamesByOrigin ? TableToken(name) : catalogName(Syntax, FixName(name));
    };
    const auto columns = [this](const QStringList& names) {
        QStringList out;
        for (const QString& n : names)
            out << (NamesByOrigin ? ColumnToken(n) : quoted(n));
        return out.join(u',');
    };
    const QString alter = QStringLiteral("ALTER TABLE ") + tableToken(table);
    int number = 0;
    for (const catalogue::ForeignKey& fk : keys) {
        ++number;
        if (fk.name.isEmpty() && !NamesByOrigin)
            continue;
        // A conversion names a key its origin left without a name (SQLite's) after its table.
        const QString keyName = fk.name.isEmpty()
            ? QStringLiteral("FK_") + tableBase(table) + u'_' + QString::number(number)
            : fk.name;
        const QString name = NamesByOrigin
            ? nameToken(destinationCase(keyName), originFindsUnquoted(keyName))
            : quoted(keyName);
        QString definition = QStringLiteral("CONSTRAINT ") + name + QStringLiteral(" FOREIGN KEY (")
            + columns(fk.fields) + QStringLiteral(") REFERENCES ") + tableToken(fk.refTable) + u'('
            + columns(fk.refFields) + u')';
        if (!fk.deleteRule.isEmpty())
            definition += QStringLiteral(" ON DELETE ") + fk.deleteRule;
        if (!fk.updateRule.isEmpty())
            definition += QStringLiteral(" ON UPDATE ") + fk.updateRule;
        create << QStringLiteral("<SCRIPT>") << alter << QStringLiteral("ADD ") + definition
               << QStringLiteral("</SCRIPT>");
        // MariaDB drops a foreign key by that word; the others take it as a constraint.
        drop << QStringLiteral("<SCRIPT>") << alter
             << (mysql ? QStringLiteral("DROP FOREIGN KEY ") : QStringLiteral("DROP CONSTRAINT "))
                + name
             << QStringLiteral("</SCRIPT>");
    }
}

void TSQLConvert::SQLCreateConstrains(const TableWindowSource& window, bool script)
{
    needLists();
    TableScript << window.CreateConstrains(script);
}

} // namespace dbobjects
