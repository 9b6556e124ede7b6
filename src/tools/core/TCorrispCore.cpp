/*
 * Builds a table that pairs origin keys with destination keys. BuildTable must come first: it
 * turns the key pairs into columns, and Generate then fills them. Its first phase looks up an
 * origin record for the destination rows through the search rules; the optional second phase gives
 * new destination keys to origin rows still unmatched. Both phases move the cursors of the shared
 * datasets, which KeepPlace puts back. The remaining methods keep the rules in a file, or the
 * rules and the table in the project.
 */
#include "tools/core/TCorrispCore.h"

#include "platform/db/Bookmark.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "project/core/TImportManager.h"

#include <algorithm>

namespace {

// Skipping empty parts makes "A;B;" and "A;B" the same two fields, which the trailing semicolon
// written by SearchRule relies on.
QStringList fieldsOf(const QString& part)
{
    return part.split(u';', Qt::SkipEmptyParts);
}

// The dataset's cursor and its controls as they were, whatever the run does in between.
class KeepPlace {
public:
    // A null or closed dataset is stored as null, so the destructor then has nothing to undo.
    explicit KeepPlace(plat::DataSet* ds)
        : m_ds(ds && ds->Active() ? ds : nullptr)
    {
        if (!m_ds)
            return;
        m_ds->DisableControls();
        m_here = m_ds->GetBookmark();
    }
    // Runs on an exception too, so controls are enabled again even when a run breaks off. The
    // cursor moves back before that, so the controls do not see the positions in between.
    ~KeepPlace()
    {
        if (!m_ds)
            return;
        if (m_ds->BookmarkValid(m_here))
            m_ds->GotoBookmark(m_here);
        m_ds->EnableControls();
    }
    KeepPlace(const KeepPlace&) = delete;
    KeepPlace& operator=(const KeepPlace&) = delete;

private:
    plat::DataSet* m_ds;
    plat::Bookmark m_here;
};

bool integerKey(plat::FieldType t)
{
    return plat::valueKindOf(t) == plat::ValueKind::Integer;
}

} // namespace

TCorrispCore::TCorrispCore(
    plat::DataSet* origin, plat::DataSet* destination, TImportManager* manager)
    : m_org(origin)
    , m_dest(destination)
    , m_pm(manager)
    , m_table(std::make_unique<plat::MemTable>())
{
}

TCorrispCore::~TCorrispCore() = default;

// One field a side gives "A+C"; two give "A;B;+C;D;". Lists that are empty or differ in length
// give an empty string, as a rule must match its fields one to one.
QString TCorrispCore::SearchRule(const QStringList& origin, const QStringList& destination)
{
    if (origin.isEmpty() || origin.size() != destination.size())
        return {};
    auto part = [](const QStringList& fields) {
        if (fields.size() == 1)
            return fields.first();
        QString text;
        for (const QString& f : fields)
            text += f + u';';
        return text;
    };
    return part(origin) + u'+' + part(destination);
}

QString TCorrispCore::KeyPair(const QString& origin, const QString& destination)
{
    if (origin.isEmpty() || destination.isEmpty())
        return {};
    return origin + u'+' + destination;
}

// The active table is checked as well as the pairs, because a BuildTable that throws halfway
// leaves the old pairs beside a closed table.
bool TCorrispCore::Built() const
{
    return m_table->Active() && !m_pairs.empty();
}

// Entries without two parts around the plus are skipped; when none remains, it returns false
// before touching the existing table. Otherwise the table is made anew and its earlier rows are
// lost.
bool TCorrispCore::BuildTable(const QStringList& keyPairs)
{
    if (keyPairs.isEmpty() || !m_org || !m_dest)
        return false;
    std::vector<Pair> pairs;
    for (const QString& entry : keyPairs) {
        const QStringList pieces = entry.split(u'+', Qt::SkipEmptyParts);
        if (pieces.size() < 2)
            continue;
        // "ID+CODE" becomes the columns Org_ID and Dest_CODE; the prefixes keep them apart when
        // both sides use the same field name.
        Pair p { pieces[0].trimmed(), pieces[1].trimmed(), {}, {} };
        p.orgColumn = QStringLiteral("Org_") + p.orgField;
        p.destColumn = QStringLiteral("Dest_") + p.destField;
        pairs.push_back(p);
    }
    if (pairs.empty())
        return false;
    m_table->Close();
    plat::FieldDefs& defs = m_table->FieldDefs();
    defs.Clear();
    QStringList orgIndex;
    QStringList destIndex;
    for (const Pair& p : pairs) {
        const plat::Field* o = m_org->FieldByName(p.orgField);
        const plat::Field* d = m_dest->FieldByName(p.destField);
        // Numeric fields are defined with size 0; others take over the size of their source field.
        defs.Add(p.orgColumn, o->DataType(), plat::isNumericType(o->DataType()) ? 0 : o->Size());
        defs.Add(p.destColumn, d->DataType(), plat::isNumericType(d->DataType()) ? 0 : d->Size());
        orgIndex << p.orgColumn;
        destIndex << p.destColumn;
    }
    m_table->CreateDataSet();
    m_table->setIndexFieldNames((orgIndex + destIndex).join(u';'));
    // Assigned last, so the pairs change only together with a table that was really created.
    m_pairs = pairs;
    return true;
}

int TCorrispCore::Generate(const QStringList& searchRules, bool generateKeys, QStringList& notes,
    const std::function<void(int, int)>& step)
{
    // With no rules or no built table nothing runs, and the result is the number of rows already
    // there. Rows of an earlier run are kept, and the new ones add to them.
    if (searchRules.isEmpty() || !Built())
        return m_table->Active() ? m_table->RecordCount() : 0;
    std::vector<qint64> nextKeys;
    // This loop only looks at types, so an unsuitable key stops the run before cursors move or
    // notes are written.
    if (generateKeys) {
        // Before anything is written: every generated key must be a number that can grow.
        for (const Pair& p : m_pairs) {
            const plat::Field* d = m_dest->FieldByName(p.destField);
            if (!integerKey(d->DataType()))
                throw plat::Error(plat::txt("TCorrispDLG_NotIntegerKey",
                    "La chiave %1 non è un intero: non si possono generare chiavi")
                                      .arg(p.destField));
        }
    }
    KeepPlace keepOrg(m_org);
    KeepPlace keepDest(m_dest);
    if (generateKeys) {
        for (const Pair& p : m_pairs) {
            plat::Field* d = m_dest->FieldByName(p.destField);
            // Starting from 0 gives a first key of 1 for an empty table or one with negative keys
            // alone. Keys 3, null and 7 give 8. The destination is scanned once per pair, and
            // nextKeys keeps the order of m_pairs, by which phase2Record indexes it.
            qint64 highest = 0;
            for (m_dest->First(); !m_dest->Eof(); m_dest->Next())
                if (!d->IsNull())
                    highest = std::max(highest, d->AsLargeInt());
            nextKeys.push_back(highest + 1);
        }
    }
    notes << QStringLiteral("Avvio fase1");
    const int destRows = m_dest->RecordCount();
    int done = 0;
    for (m_dest->First(); !m_dest->Eof(); m_dest->Next()) {
        phase1Record(searchRules, notes);
        if (step)
            step(++done, destRows);
    }
    // Must follow the first phase, since it recognises matched origin rows by the rows that phase
    // has added.
    if (generateKeys) {
        notes << QStringLiteral("Avvio fase2");
        const int orgRows = m_org->RecordCount();
        done = 0;
        for (m_org->First(); !m_org->Eof(); m_org->Next()) {
            phase2Record(nextKeys, notes);
            if (step)
                step(++done, orgRows);
        }
    }
    return m_table->RecordCount();
}

// With empty destValues the origin key alone decides, as the second phase needs; otherwise the
// whole pair must match. Case is ignored, so "ab" and "AB" are one key. A hit moves the cursor of
// m_table.
bool TCorrispCore::hasRow(const QVariantList& orgValues, const QVariantList& destValues) const
{
    QStringList columns;
    QVariantList values = orgValues;
    for (const Pair& p : m_pairs)
        columns << p.orgColumn;
    if (!destValues.isEmpty()) {
        for (const Pair& p : m_pairs)
            columns << p.destColumn;
        values += destValues;
    }
    return m_table->Locate(columns.join(u';'), values, plat::loCaseInsensitive);
}

// Tries all the rules on the current destination record without stopping at the first hit, so one
// record can add several rows when different rules lead to different origin keys. Malformed rules
// are passed over.
void TCorrispCore::phase1Record(const QStringList& searchRules, QStringList& notes)
{
    for (const QString& rule : searchRules) {
        const qsizetype plus = rule.indexOf(u'+');
        if (plus < 0)
            continue;
        const QStringList orgFields = fieldsOf(rule.left(plus));
        const QStringList destFields = fieldsOf(rule.mid(plus + 1));
        if (orgFields.isEmpty() || orgFields.size() != destFields.size())
            continue;
        QVariantList search;
        bool nullValue = false;
        for (const QString& f : destFields) {
            const plat::Field* field = m_dest->FieldByName(f);
            if (field->IsNull()) {
                nullValue = true;
                break;
            }
            search << field->Value();
        }
        // A null in one search field rules out this rule alone; the next rule may still find the
        // record.
        if (nullValue) {
            notes << QStringLiteral("Valore ricerca DEST null");
            continue;
        }
        // Locate takes a bare value for one field and a list of values for several.
        const QVariant key = search.size() == 1 ? search.first() : QVariant(search);
        if (!m_org->Locate(orgFields.join(u';'), key, plat::loCaseInsensitive))
            continue;
        QVariantList orgValues;
        QVariantList destValues;
        // The origin cursor now stands on the record Locate found, so its key fields can be read
        // directly.
        for (const Pair& p : m_pairs) {
            orgValues << m_org->FieldByName(p.orgField)->Value();
            destValues << m_dest->FieldByName(p.destField)->Value();
        }
        // Two rules that lead to the same pair, or a second run, add no duplicate row.
        if (hasRow(orgValues, destValues))
            continue;
        m_table->Append();
        for (size_t i = 0; i < m_pairs.size(); ++i) {
            m_table->FieldByName(m_pairs[i].orgColumn)->setValue(orgValues[qsizetype(i)]);
            m_table->FieldByName(m_pairs[i].destColumn)->setValue(destValues[qsizetype(i)]);
        }
        m_table->Post();
    }
}

void TCorrispCore::phase2Record(std::vector<qint64>& nextKeys, QStringList& notes)
{
    QVariantList orgValues;
    // The whole key is read and checked first, so a row with a null part uses up no generated
    // number.
    for (const Pair& p : m_pairs) {
        const plat::Field* f = m_org->FieldByName(p.orgField);
        if (f->IsNull()) {
            notes << QStringLiteral("Valore ricerca ORG null");
            return;
        }
        orgValues << f->Value();
    }
    if (hasRow(orgValues, {}))
        return;
    m_table->Append();
    for (size_t i = 0; i < m_pairs.size(); ++i) {
        m_table->FieldByName(m_pairs[i].orgColumn)->setValue(orgValues[qsizetype(i)]);
        // Takes the number and then raises it: starting at 8, the first unmatched row gets 8 and
        // the next 9. With several pairs each column counts on its own.
        m_table->FieldByName(m_pairs[i].destColumn)->setAsLargeInt(nextKeys[i]++);
    }
    m_table->Post();
}

QString TCorrispCore::CreatedText(int rows)
{
    return plat::txt("TCorrispDLG_Created", "Create N.%1 corrispondenze").arg(rows);
}

// Stores both lists in a single record, one rule per line; SaveRules and StoreInProject share this
// layout, and LoadRules expects the same two field names.
void TCorrispCore::rulesTable(
    plat::MemTable& t, const QStringList& searchRules, const QStringList& keyPairs)
{
    t.Close();
    t.FieldDefs().Clear();
    t.FieldDefs().Add(QStringLiteral("RegoleL"), plat::FieldType::ftWideMemo);
    t.FieldDefs().Add(QStringLiteral("RegoleCL"), plat::FieldType::ftWideMemo);
    t.CreateDataSet();
    t.Append();
    t.FieldByName(QStringLiteral("RegoleL"))->setAsString(searchRules.join(QStringLiteral("\r\n")));
    t.FieldByName(QStringLiteral("RegoleCL"))->setAsString(keyPairs.join(QStringLiteral("\r\n")));
    t.Post();
}

void TCorrispCore::SaveRules(
    const QString& fileName, const QStringList& searchRules, const QStringList& keyPairs)
{
    plat::MemTable t;
    rulesTable(t, searchRules, keyPairs);
    t.SaveToFile(fileName, plat::MemTable::StorageFormat::sfBinary);
}

void TCorrispCore::LoadRules(
    const QString& fileName, QStringList& searchRules, QStringList& keyPairs)
{
    plat::MemTable t;
    t.LoadFromFile(fileName);
    // Both fields are looked up without assuming they exist, so another kind of table file is
    // reported as such.
    const plat::Field* l = t.FindField(QStringLiteral("RegoleL"));
    const plat::Field* cl = t.FindField(QStringLiteral("RegoleCL"));
    if (!l || !cl)
        throw plat::FileError(fileName, QStringLiteral("not a correspondence file"));
    t.First();
    auto lines = [](const plat::Field* f) {
        QString text = f->AsString();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return text.split(u'\n', Qt::SkipEmptyParts);
    };
    // The caller's lists are replaced only after the file was read and checked, so a failed load
    // leaves them as they were.
    searchRules = lines(l);
    keyPairs = lines(cl);
}

// Answers false without a project or with its auxiliary table closed. A hit leaves the cursor of
// that table on the record found.
bool TCorrispCore::InProject(const QString& name) const
{
    plat::MemTable* aux = m_pm ? m_pm->tblAusiliari : nullptr;
    return aux && aux->Active()
        && aux->Locate(QStringLiteral("NOME"), name.toUpper(), plat::loCaseInsensitive);
}

void TCorrispCore::StoreInProject(const QString& name, const QString& subProject,
    const QStringList& searchRules, const QStringList& keyPairs)
{
    if (!m_pm)
        throw plat::Error(QStringLiteral("No project to store the correspondences in"));
    // The table is saved first, because the rules go into the record of that name, which has to
    // exist by then.
    m_pm->SaveAuxTable(name, *m_table, subProject);
    plat::MemTable rules;
    rulesTable(rules, searchRules, keyPairs);
    plat::MemTable& aux = *m_pm->tblAusiliari;
    // Puts the cursor on the named record before the rules are written to its PROGETTO field;
    // without a match the call throws and does not write them to some other record.
    if (!aux.Locate(QStringLiteral("NOME"), name.toUpper(), plat::loCaseInsensitive))
        throw plat::Error(QStringLiteral("The correspondence table %1 was not stored").arg(name));
    m_pm->SaveToStream(rules, aux, QStringLiteral("PROGETTO"));
}
