// Writes the seed inputs of the fuzz targets with the program's own writers, so that each
// seed is a real file of its reader's format:
//   fuzz_make_seeds <corpus-folder>     (tests/fuzz/corpus)
// The project file's seed is the sample project (examples/, "calpurna-sample make"), which
// needs the engine; the language tables and the listener's requests have no writer in the
// program (the tables are edited by hand, the requests come from a browser), so their seeds
// are kept as files.

#include "FuzzSupport.h"

#include "designer/core/TDisegnaDlgCore.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "project/core/TImportManager.h"
#include "query/core/RuleLines.h"
#include "query/core/SavedQueryStore.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "sql/core/TraslateProject.h"
#include "tools/core/GroupFile.h"
#include "web/core/JsonTree.h"
#include "web/core/RemoteTableWire.h"
#include "web/core/TAES256.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

using plat::FieldType;

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// Set by main before any seed is made; put builds its paths under it.
QDir g_corpus;

// Writes one seed to the folder of its target, replacing an earlier one. A failure is thrown as a
// FileError, which main reports before it returns 1.
void put(const char* target, const char* name, const QByteArray& bytes)
{
    QDir dir(g_corpus.filePath(q(target)));
    // Makes the target's folder itself, with any parents that are missing.
    dir.mkpath(q("."));
    QFile f(dir.filePath(q(name)));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw plat::FileError(f.fileName(), f.errorString());
    std::printf("%s/%s: %lld bytes\n", target, name, static_cast<long long>(bytes.size()));
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::FileError(path, f.errorString());
    return f.readAll();
}

QByteArray saved(plat::MemTable& t, plat::MemTable::StorageFormat form)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    t.SaveToStream(b, form);
    return out;
}

// The sample table that the query, schema and remote-table seeds share. Its second record has no
// date and no blob, so these seeds also carry nulls, a negative number and a letter outside ASCII.
std::unique_ptr<plat::MemTable> people()
{
    auto t = std::make_unique<plat::MemTable>();
    t->FieldDefs().Add(q("ID"), FieldType::ftInteger, 0, true);
    t->FieldDefs().Add(q("NOME"), FieldType::ftString, 40);
    t->FieldDefs().Add(q("NATO"), FieldType::ftDate);
    t->FieldDefs().Add(q("SALDO"), FieldType::ftFloat);
    t->FieldDefs().Add(q("NOTE"), FieldType::ftBlob);
    t->CreateDataSet();
    // The length is given because the blob holds a NUL, at which a plain string constructor would
    // stop and keep one byte of the three.
    t->AppendRecord({ 1, q("Rossi"), QDate(1980, 1, 2), 12.5, QByteArray("a\0b", 3) });
    t->AppendRecord({ 2, q("Bianchi è"), QVariant(), -3.25, QVariant() });
    // Hands the table over standing on its first record.
    t->First();
    return t;
}

// A folder with two tables and a query model over them, as a query editor holds them.
struct QueryEditor {
    QueryEditor()
        : importer(&owner)
    {
        // Both files get the same records, so the join on ID below finds matches.
        auto t = people();
        for (const char* name : { "ORDINI", "CLIENTI" }) {
            t->SaveToFile(QDir(dir.path()).filePath(q(name) + q(".bin")),
                plat::MemTable::StorageFormat::sfBinary);
            importer.GetListTable()->Add(q(name) + q(".bin"));
        }
        importer.PathDatabase = dir.path();
        project.CreateProjectTables();
        model.Importer = &importer;
        model.RootManager = &model;
        model.AddTable(q("MEM"), q("BIN"), q("ORDINI.bin"), 0, false, {}, {}, false);
        model.AddTable(q("MEM"), q("BIN"), q("CLIENTI.bin"), 0, false, {}, {}, false);
        tRuleQuery join(trqInnerJoin, q("ORDINI.bin"), q("ID"), QString(), QString(), QString());
        join.Table2 = q("CLIENTI.bin");
        join.Field2 = q("ID");
        // The key is the table and the field joined by a dot, here CLIENTI.bin.ID.
        join.Key2 = join.Table2 + u'.' + join.Field2;
        join.Op = q("=");
        model.Rules.Insert(rulelines::Line(QString(), join), join);
        tRuleQuery where(
            trqWhere, q("ORDINI.bin"), q("ID"), q("ORDINI.ID > :ANNO"), q("AND"), QString());
        model.Rules.Insert(rulelines::Line(QString(), where), where);
        // Supplies the :ANNO that the condition above refers to. Its key follows the same pattern
        // as the others, Table and Field with a dot between, which gives :ANNO.2.
        tRuleQuery param;
        param.Kind = trqParam;
        param.Table = q(":ANNO");
        param.Field = q("2");
        param.Key = q(":ANNO.2");
        model.Rules.Insert(q(":ANNO"), param);
    }
    // The model is cleared while the importer and the project it works with still exist; the
    // members go only after this body.
    ~QueryEditor() { model.ClearAll(true); }
    // Members are destroyed in reverse order, so the folder declared first outlives everything
    // that works on its files, and owner outlives the importer built on it.
    QTemporaryDir dir;
    QObject owner;
    TImporter importer;
    TImportManager project;
    TQueryManagerQV model;
};

void savedQuerySeeds()
{
    QueryEditor e;
    plat::MemTable record;
    // The file goes into the editor's own folder, which disappears with e, so it is copied to the
    // corpus before the function returns.
    const QString path = QDir(e.dir.path()).filePath(q("vendite.qrsv"));
    savedqueries::SaveQueryFile(e.model, e.project, q("Vendite"),
        q("SELECT ORDINI.NOME FROM ORDINI WHERE ORDINI.ID > :ANNO"), path, record);
    put("saved_query", "vendite.qrsv", readAll(path));
}

void schemaFileSeeds()
{
    QTemporaryDir dir;
    TDisegnaDlgCore d;
    auto clienti = people();
    const QStringList keys { q("ID") };
    TTableFieldsDlgCore& a = d.AddTableWindow(q("CLIENTI"), *clienti, &keys, true, nullptr);
    a.Left = 30;
    a.Top = 40;
    a.SetChecked(q("NOTE"), false);
    // The note, the constraint and the default hold a line break or semicolons inside their text,
    // so the seed shows the reader such characters as content.
    a.SetNoteField(q("NOME"), q("prima riga\r\nseconda riga"));
    a.SetConstraintField(q("ID"), q("CHECK (ID > 0); e poi"));
    a.Defaults[q("NOME")] = q("anonimo; senza nome");
    auto ordini = people();
    TTableFieldsDlgCore& b = d.AddTableWindow(q("ORDINI"), *ordini, &keys, true, nullptr);
    b.Left = 300;
    TQueryManagerQV& m = d.QueryManagerQV1();
    tRuleQuery rel(trqRelation1To1, q("ORDINI"), q("ID"), QString(), QString(), QString());
    rel.Table2 = q("CLIENTI");
    rel.Field2 = q("ID");
    rel.Key2 = rel.Table2 + u'.' + rel.Field2;
    // The line is made of the mark, the rule's own Key, a dash and Key2, which is CLIENTI.ID here.
    m.Rules.Insert(q("[1>1]:") + rel.Key + q("-") + rel.Key2, rel);
    d.SaveQueryAs(q("Clienti"), q("SELECT * FROM CLIENTI"));
    // SaveSchemaFile takes no path, so the name must be set before the call.
    d.SchemaFileName = dir.filePath(q("schema.isc"));
    d.SaveSchemaFile();
    put("schema_file", "schema.isc", readAll(d.SchemaFileName));
}

void groupFileSeeds()
{
    const QList<GroupEntry> entries { { q("/srv/progetti/Vendite.tsp"), true },
        { q("/srv/progetti/Città e clienti.tsp"), false } };
    put("group_file", "group.grtsp", GroupFile::Encode(entries));
    // An older file in the legacy code page and one with a UTF-16 byte-order mark, which the
    // text-file rule also reads.
    const QString text = plat::decodeText(GroupFile::Encode(entries));
    put("group_file", "legacy.grtsp", plat::encodeLegacy(text));
    // These two bytes announce little-endian order, while the text below is appended in the
    // machine's own order, so the two agree on a little-endian machine.
    QByteArray utf16("\xFF\xFE", 2);
    // The size counts 16-bit units, hence two bytes for each: 10 units add 20 bytes. The closing
    // zero of the string is not taken along.
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    put("group_file", "utf16.grtsp", utf16);
}

void schemaScriptSeeds()
{
    QTemporaryDir dir;
    TraslateProject p;
    TraslatePhase& a = p.addPhase(q("Tabelle"), q("FB"));
    a.CERCA = q("VARCHAR");
    a.SOST = q("VARCHAR2");
    a.LTabelle = q("CLIENTI\r\nORDINI");
    TraslatePhase& b = p.addPhase(q("Sequenze"), q("PG"));
    b.SEQUENZEON = true;
    b.FORMATO = 1;
    // The phase's folder is the one the project is saved in, in keeping with the target's check
    // that phases stay inside the project's folder.
    b.PATH = dir.path();
    const QString path = dir.filePath(q("script.trs"));
    p.save(path);
    put("schema_script", "script.trs", readAll(path));
}

void recordLayoutSeeds()
{
    plat::MemTable layout;
    layout.FieldDefs().Add(q("Nome"), FieldType::ftString, 255);
    layout.FieldDefs().Add(q("IDTIPO"), FieldType::ftInteger);
    layout.FieldDefs().Add(q("Size"), FieldType::ftInteger);
    layout.FieldDefs().Add(q("Precision"), FieldType::ftInteger);
    layout.CreateDataSet();
    // The sizes 5, 20 and 9 add up to the 34 characters of the first text line: 00001, then the
    // name padded to 20, then 000012,50.
    layout.AppendRecord({ q("CODICE"), 24, 5, 0 });
    layout.AppendRecord({ q("NOME"), 24, 20, 0 });
    layout.AppendRecord({ q("IMPORTO"), 0, 9, 2 });
    // After the full first line come one that ends before IMPORTO, an empty one, and a last one
    // that stops within NOME and has no line end, so short records are covered too.
    const QByteArray text = plat::encodeText(
        q("00001Rossi Mario         000012,50\r\n00002Bianchi            \r\n\r\n00003Città"));
    // Must match the marker at which the record-layout target splits its input. The escape ends at
    // the T, which is not a hexadecimal digit.
    const QByteArray marker("\x01TEXT\x01");
    put("record_layout", "layout.trc",
        saved(layout, plat::MemTable::StorageFormat::sfBinary) + marker + text);
    put("record_layout", "layout_xml.trc",
        saved(layout, plat::MemTable::StorageFormat::sfXML) + marker + text);
    put("record_layout", "layout_json.trc",
        saved(layout, plat::MemTable::StorageFormat::sfJSON) + marker + text);
}

void remoteTableSeeds()
{
    // The first byte is the form: bit 0 a table stream, bit 1 under the cipher, bit 2 the
    // row format.
    auto t = people();
    JsonNode reply;
    reply.kind = JsonNode::Kind::Array;
    JsonNode header;
    remotetable::writeHeader(header, *t);
    // The header goes in before the rows, so the two records of the table make an array of three
    // items.
    reply.items.push_back(header);
    for (t->First(); !t->Eof(); t->Next()) {
        JsonNode row;
        remotetable::writeRow(row, *t);
        reply.items.push_back(row);
    }
    const QByteArray rows = plat::encodeLegacy(reply.toJson());
    put("remote_table", "rows.json", QByteArray(1, '\x04') + rows);
    // The same body with the row-format bit clear. Count and character are given to the
    // constructor because a zero byte in a plain string literal would only end it.
    put("remote_table", "rows_plain.json", QByteArray(1, '\x00') + rows);
    // 5 is 1 + 4: a table stream with the row-format bit also set.
    put("remote_table", "table_stream.json",
        QByteArray(1, '\x05') + saved(*t, plat::MemTable::StorageFormat::sfJSON));
    TAES256 cipher;
    cipher.Type = TAES256Type::t256CompressCript;
    // Type and key have to equal those of the remote-table target, or its cipher could not open
    // this seed.
    cipher.SetKey(q("fuzz-remote-table-key"));
    // 7 is 1 + 2 + 4, all three bits. The table is compressed first and then encrypted, so a
    // reader has to undo the cipher before it unpacks.
    put("remote_table", "packed.bin",
        QByteArray(1, '\x07') + cipher.CriptaStream(TAES256::CompressMemTable(*t)));
    // A plain array of objects, with neither header item nor form bits.
    put("remote_table", "list.json",
        QByteArray(1, '\x00')
            + QByteArray(R"([{"TABLE_NAME":"CLIENTI"},{"TABLE_NAME":"ORDINI"}])"));
    put("remote_table", "error.json",
        QByteArray(1, '\x04') + QByteArray(R"([{"RESULT":"error: the API key is not valid"}])"));
}

} // namespace

int main(int argc, char** argv)
{
    // A wrong call returns 2, a seed that could not be made returns 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus-folder>\n", argv[0]);
        return 2;
    }
    fuzz::ensureApplication();
    g_corpus = QDir(QString::fromLocal8Bit(argv[1]));
    try {
        // The first error ends the run; seeds written before it stay in the corpus.
        savedQuerySeeds();
        schemaFileSeeds();
        groupFileSeeds();
        schemaScriptSeeds();
        recordLayoutSeeds();
        remoteTableSeeds();
    } catch (const plat::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
