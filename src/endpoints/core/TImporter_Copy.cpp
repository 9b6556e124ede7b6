// Row-by-row copies between the endpoint's tables, the empty structure file of the open
// table, and small helpers on tables and texts (the lookup log, the Firebase reply).

#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/UiPulse.h"
#include "platform/db/ControlsOff.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QDir>
#include <QVariant>

namespace {

// Leaves the target open with no rows, so the copies that start here replace its contents and
// don't add to them.
void reopenEmpty(plat::MemTable& target)
{
    target.Close();
    target.Open();
    target.EmptyDataSet();
}

// The target field of each source field: by position (the positions both have) or by name.
std::vector<std::pair<plat::Field*, plat::Field*>> pairFields(
    plat::DataSet& source, plat::DataSet& target, bool byName)
{
    std::vector<std::pair<plat::Field*, plat::Field*>> pairs;
    // By name, the target's fields lead: a target field the source lacks gets no pair and is never
    // written, and a source field the target lacks is dropped.
    if (byName) {
        for (plat::Field* t : target.Fields())
            if (plat::Field* s = source.FindField(t->FieldName()))
                pairs.emplace_back(s, t);
    } else {
        // By position, names and types are not compared. With 5 source and 3 target fields, the
        // first three are paired and the last two source fields are ignored.
        const int n = std::min(source.FieldCount(), target.FieldCount());
        for (int i = 0; i < n; ++i)
            pairs.emplace_back(source.Fields(i), target.Fields(i));
    }
    return pairs;
}

// Both tables must be open already. The pairs are resolved once and their field pointers serve
// every row, so neither table's fields may be rebuilt during the loop.
void copyRows(plat::DataSet& source, plat::MemTable& target, bool byName, ProgressSink* bar)
{
    const auto pairs = pairFields(source, target, byName);
    UiPulse pulse(bar, source.RecordCount());
    int n = 0;
    for (source.First(); !source.Eof(); source.Next()) {
        target.Append();
        // A null source value is not assigned, so the field keeps what Append gave it.
        for (const auto& [s, t] : pairs)
            if (!s->IsNull())
                t->setAsVariant(s->Value());
        target.Post();
        pulse.tick(++n);
    }
    pulse.finish(n);
}

} // namespace

void ImporterTableIO::CopyDataSet(
    plat::MemTable* source, plat::MemTable* target, bool disableControls)
{
    if (!source || !target)
        throw plat::DataSetError(QStringLiteral("CopyDataSet needs a source and a target"));
    plat::ControlsOff offSource(source, disableControls);
    plat::ControlsOff offTarget(target, disableControls);
    // The target is emptied before the source is read, so the two must be different tables.
    reopenEmpty(*target);
    if (!source->Active())
        source->Open();
    copyRows(*source, *target, false, nullptr);
}

void ImporterTableIO::CopyClientDataSet(plat::DataSet* source, plat::MemTable* target, bool byName)
{
    if (!source || !target)
        throw plat::DataSetError(QStringLiteral("CopyClientDataSet needs a source and a target"));
    plat::ControlsOff offSource(source);
    plat::ControlsOff offTarget(target);
    // Puts the bar back to 0 on every way out, including an exception in the middle of the copy.
    struct ResetBar {
        ProgressSink* bar;
        ~ResetBar()
        {
            if (bar)
                bar->setPosition(0);
        }
    } reset { ProgressBar };
    reopenEmpty(*target);
    // A source opened here stays open after the copy.
    if (!source->Active())
        source->Open();
    copyRows(*source, *target, byName, ProgressBar);
}

// Rebuilds the target's structure from the source's fields, then fills it. Definitions are added
// in field order, which is why the copy by position at the end puts each value in its own column.
void ImporterTableIO::CreaCopiaTabella(plat::DataSet* source, plat::MemTable* target)
{
    if (!source || !target)
        throw plat::DataSetError(QStringLiteral("CreaCopiaTabella needs a source and a target"));
    if (!source->Active())
        source->Open();
    target->Close();
    // Old definitions must go first, or the source's columns would be added after them and the
    // positions would no longer match.
    target->FieldDefs().Clear();
    for (const plat::Field* f : source->Fields()) {
        plat::FieldDef def;
        def.name = f->FieldName();
        def.dataType = f->DataType();
        def.size = f->Size();
        def.precision = f->Precision();
        target->FieldDefs().Add(def);
    }
    target->CreateDataSet();
    CopyClientDataSet(source, target, false);
}

void ImporterTableIO::CreaTabellaJSON(const QString& folder)
{
    const QString title
        = plat::Lang::tr(QStringLiteral("F6"), QStringLiteral("Nome File JSON senza estensione"));
    const std::optional<QString> answer = plat::Ui::instance().inputText(title, QString(), title);
    // A cancelled or blank name ends quietly, before the open table is even checked.
    if (!answer || answer->trimmed().isEmpty())
        return;
    if (!DataSet || !DataSet->Active())
        throw plat::DataSetError(plat::txt(
            "TImporter_NoStructure", "Nessuna tabella aperta da cui prendere la struttura"));
    const QString dir = plat::toPortablePath(folder);
    const QString file = plat::joinPath(dir, answer->trimmed() + QStringLiteral(".CJSON"));
    // The name is typed by the user: it names a file of this folder, nothing elsewhere.
    if (!plat::isInsideFolder(dir, file) || plat::ExtractFileDir(file) != QDir::cleanPath(dir))
        throw plat::FileError(file,
            plat::txt("TImporter_CopyNameOutside", "Il nome \"%1\" porta fuori dalla cartella %2")
                .arg(*answer, dir));
    // Without coAppend only the structure is taken over, so the saved file holds no rows.
    plat::MemTable empty;
    empty.CopyDataSet(*DataSet, plat::coStructure | plat::coRestart);
    empty.SaveToFile(file, plat::MemTable::StorageFormat::sfBinary);
    if (TreeViewImp && RefreshDestinazioneHook)
        RefreshDestinazioneHook(*TreeViewImp);
}

bool ImporterTableIO::AddColonne(QObject* grid)
{
    QVariantMap inputs;
    inputs.insert(QStringLiteral("grid"), QVariant::fromValue(grid));
    inputs.insert(QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(this)));
    // The list travels as an untyped pointer, so the dialog must cast it back to exactly the type
    // of ListFieldDB.
    inputs.insert(
        QStringLiteral("ListFieldDB"), QVariant::fromValue(static_cast<void*>(ListFieldDB)));
    const plat::Ui::DialogResult r
        = plat::Ui::instance().runDialog(QStringLiteral("TAddColonneDlg"), inputs);
    return r.accepted;
}

// Equal counts plus every name of a found in b make a match. Order, types and sizes are not
// compared, and a null table never matches.
bool ImporterHelpers::CompareTable(plat::DataSet* a, plat::DataSet* b)
{
    if (!a || !b || a->FieldCount() != b->FieldCount())
        return false;
    for (const plat::Field* f : a->Fields())
        if (!b->FindField(f->FieldName()))
            return false;
    return true;
}

QString ImporterHelpers::MostraSpazi(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char(' '), QLatin1Char('.'));
    return out;
}

// Lifts the child objects of a JSON object into an array and drops their keys:
// {"a":{"x":1},"b":{"x":2}} becomes [{"x":1},{"x":2}]. A child is recognised only where the brace
// directly follows the colon; with none found the result is [].
QString ImporterHelpers::FixJSON1(const QString& json)
{
    QString out = QStringLiteral("[");
    const qsizetype n = json.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (json.at(i) != QLatin1Char(':') || i + 1 >= n || json.at(i + 1) != QLatin1Char('{'))
            continue;
        // The child object runs to its matching brace: nested objects and braces inside
        // strings belong to it.
        const qsizetype start = i + 1;
        // The scan starts on the opening brace itself, so depth goes to 1 at once and returns to 0
        // only at its match: {"x":{"y":1}} runs 1, 2, 1, 0.
        int depth = 0;
        bool inString = false;
        qsizetype k = start;
        for (; k < n; ++k) {
            const QChar c = json.at(k);
            if (inString) {
                // The character after a backslash is skipped, so an escaped quote does not end the
                // string.
                if (c == QLatin1Char('\\'))
                    ++k;
                else if (c == QLatin1Char('"'))
                    inString = false;
                continue;
            }
            if (c == QLatin1Char('"'))
                inString = true;
            else if (c == QLatin1Char('{'))
                ++depth;
            else if (c == QLatin1Char('}') && --depth == 0)
                break;
        }
        // No matching brace was found: the rest of the text is taken as it stands and the scan
        // ends. An escape at the very end can push k past n, hence >=.
        if (k >= n) {
            out += json.mid(start);
            i = n;
            break;
        }
        out += json.mid(start, k - start + 1);
        if (k + 1 < n && json.at(k + 1) == QLatin1Char(',')) {
            out += QLatin1Char(',');
            ++k;
        }
        // Resuming after the child keeps objects nested inside it from being lifted a second time.
        i = k;
    }
    // A comma copied after the last child is left over when only plain members follow:
    // {"a":{"x":1},"n":5} has built [{"x":1}, by now.
    if (out.endsWith(QLatin1Char(',')))
        out.chop(1);
    out += QLatin1Char(']');
    return out;
}
