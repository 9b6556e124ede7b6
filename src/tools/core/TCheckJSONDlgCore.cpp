/*
 * Loads a JSON array into a memory table and gathers what does not fit on the way. Load reads the
 * file and passes its text to LoadText, which takes the fields from the first object, adjusts
 * their types, creates the dataset, and then appends one record per object. Faults of the whole
 * document throw before the dataset is created; faults of a single element go through problem()
 * and the loop carries on.
 */
#include "tools/core/TCheckJSONDlgCore.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "web/core/JsonTree.h"
#include "web/core/TAngularJs.h"

#include <QFile>

namespace {
constexpr int kListed = 100;
}

// Counts each problem but keeps the first 100 texts: after 130 problems the list holds 100 and
// ProblemCount says 130.
void TCheckJSONDlgCore::problem(const QString& text)
{
    if (++ProblemCount <= kListed)
        Problems << text;
}

void TCheckJSONDlgCore::Load(const QString& fileName, plat::MemTable& table)
{
    // Cleared before the file is opened, so a file that cannot be read does not leave the previous
    // file's records on show.
    table.Close();
    table.FieldDefs().Clear();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::FileError(fileName, f.errorString());
    LoadText(QString::fromUtf8(f.readAll()), table);
}

void TCheckJSONDlgCore::LoadText(const QString& text, plat::MemTable& table)
{
    Problems.clear();
    ProblemCount = 0;
    table.Close();
    table.FieldDefs().Clear();
    const JsonNode doc = parseJson(text);
    if (!doc.isArray())
        throw plat::Error(plat::txt("TCheckJSONDlg_NotArray",
            "Il file non contiene un array JSON di oggetti: il valore principale non è un array"));
    // An empty array is no error: the table stays closed and without fields, and Problems is
    // empty.
    if (doc.items.empty())
        return;
    if (!doc.items.front().isObject())
        throw plat::Error(plat::txt("TCheckJSONDlg_FirstNotObject",
            "Il file non contiene un array JSON di oggetti: l'elemento 1 non è un oggetto"));
    TAngularJs::JSONObjectBuildTable(doc, table);
    if (table.FieldDefs().Count() == 0)
        throw plat::Error(plat::txt("TCheckJSONDlg_NoMembers",
            "Il primo oggetto dell'array non ha membri: nessun campo da mostrare"));
    // A number member that is a whole number in every object is shown as one: a float would
    // change the 64-bit ids the check is there to show.
    for (int d = 0; d < table.FieldDefs().Count(); ++d) {
        if (table.FieldDefs()[d].dataType != plat::FieldType::ftFloat)
            continue;
        // Ids 7, null and 9007199254740993 make the field a 64-bit integer; a single 2.5, 1e3 or
        // quoted "7" keeps it a float, because the number's text must read as an integer as it
        // stands. Null or lacking members do not count against it.
        bool whole = true;
        for (const JsonNode& item : doc.items) {
            const JsonNode* v = item.isObject() ? item.member(table.FieldDefs()[d].name) : nullptr;
            if (!v || v->isNull())
                continue;
            bool ok = false;
            v->text.trimmed().toLongLong(&ok);
            whole = whole && v->kind == JsonNode::Kind::Number && ok;
        }
        if (whole)
            table.FieldDefs()[d].dataType = plat::FieldType::ftLargeint;
    }
    // The field types must be final here, as the dataset is created from these definitions.
    table.CreateDataSet();
    const JsonNode& first = doc.items.front();
    QStringList notShown;
    for (size_t i = 0; i < doc.items.size(); ++i) {
        const JsonNode& item = doc.items[i];
        const int n = int(i) + 1;
        // Such an element is reported and gets no record, so record numbers can fall behind
        // element numbers after it.
        if (!item.isObject()) {
            problem(plat::txt("TCheckJSONDlg_NotObject", "Elemento %1: non è un oggetto").arg(n));
            continue;
        }
        for (const JsonMember& m : first.members)
            if (!item.member(m.first))
                problem(plat::txt("TCheckJSONDlg_Missing", "Elemento %1: manca il membro \"%2\"")
                            .arg(n)
                            .arg(m.first));
        // The fields follow the first object: a member only later objects have is not shown.
        for (const JsonMember& m : item.members)
            if (!first.member(m.first) && !notShown.contains(m.first)) {
                // Remembering the name limits the report to the first element that has the extra
                // member; otherwise one new member could fill the list by itself.
                notShown.append(m.first);
                problem(plat::txt("TCheckJSONDlg_Later",
                    "Elemento %1: il membro \"%2\" non è nel primo oggetto e non viene mostrato")
                            .arg(n)
                            .arg(m.first));
            }
        table.Append();
        // A conversion error is noted and the record is still posted below, with whatever was
        // filled before the error.
        try {
            TAngularJs::JSONObjectToTableRow(item, table);
        } catch (const plat::Error& e) {
            problem(QStringLiteral("%1 %2: %3")
                        .arg(plat::txt("TCheckJSONDlg_Element", "Elemento"))
                        .arg(n)
                        .arg(e.message()));
        }
        // Lengths are measured on the JSON value itself, not on the stored field, whose text may
        // already be shortened. With a size of 250, a text of 251 characters is reported and one
        // of 250 is not.
        for (plat::Field* f : table.Fields()) {
            const JsonNode* v = item.member(f->FieldName());
            if (!v || f->DataType() != plat::FieldType::ftString || f->Size() <= 0)
                continue;
            // A nested object or array is measured by its JSON text.
            const QString shown = v->isObject() || v->isArray() ? v->toJson() : v->text;
            if (shown.size() > f->Size())
                problem(plat::txt("TCheckJSONDlg_Cut",
                    "Elemento %1: il valore di \"%2\" supera i %3 caratteri del campo")
                            .arg(n)
                            .arg(f->FieldName())
                            .arg(f->Size()));
        }
        table.Post();
    }
    table.First();
}
