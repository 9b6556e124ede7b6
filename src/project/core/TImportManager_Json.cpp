// JSON export of tables: the run's result file, the grid's and the bulk export's JSON
// files and the file-based JSON destinations. One record loop and one value mapping serve
// the four writers.
//
// The text is written here rather than through QJsonObject, which would sort the members:
// the members follow the dataset's field order.

#include "endpoints/core/ChoiceList.h"
#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/StatusSink.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/UiPulse.h"
#include "platform/db/ControlsOff.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/rtl/Error.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Paths.h"
#include "platform/sys/Process.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/LongTask.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"

#include <QIODevice>
#include <QTimeZone>
#include <atomic>
#include <functional>

using plat::FieldType;

namespace {

enum class Shape { Array, TableObject };

QString jsonString(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString isoUtc(const QDateTime& local, bool dateOnly)
{
    // A day has no zone; a moment is stored in local time and the "Z" says UTC, so it is
    // converted.
    const QDateTime t = dateOnly ? QDateTime(local.date(), QTime(0, 0), Qt::UTC) : local.toUTC();
    const QDate d = t.date();
    const QTime h = t.time();
    return QString::asprintf("%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3dZ", d.year(), d.month(), d.day(),
        h.hour(), h.minute(), h.second(), h.msec());
}

QString jsonValue(const plat::Field& f)
{
    // Single counts as an integer in the category table but holds decimals: it is written
    // as the number it is, as are large integers, which are not cut to 32 bits.
    if (f.DataType() == FieldType::ftSingle)
        return f.IsNull() ? QStringLiteral("0")
                          : QString::number(f.AsFloat(), 'g', QLocale::FloatingPointShortest);
    switch (ProjectLink::GetTipoCampo(f)) {
    case 1:
        return f.IsNull() ? QStringLiteral("0") : QString::number(f.AsLargeInt());
    case 5:
        return f.IsNull() ? QStringLiteral("0")
                          : QString::number(f.AsFloat(), 'g', QLocale::FloatingPointShortest);
    case 3:
        return f.AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
    case 2:
        return f.IsNull() ? QStringLiteral("\"\"")
                          : jsonString(isoUtc(f.AsDateTime(), f.DataType() == FieldType::ftDate));
    case 6:
        return QStringLiteral("\"\"");
    default:
        return jsonString(f.IsNull() ? QString() : f.AsString());
    }
}

// A member: its name as written (quoted unless bare) and the field it takes.
struct Member {
    QString name;
    plat::Field* field;
};

// The rows as the record loop takes them: next() gives them a block at a time (null after
// the last block); membersOf the members over a block's fields.
using NextBlock = std::function<plat::DataSet*()>;
using MembersOf = std::function<std::vector<Member>(plat::DataSet&)>;

// The record loop: the text of the file, each line followed by CR LF (the values escape
// their own line breaks), in pieces: one per block of rows, the opening bracket before the
// first and the closing one after the last. A piece per block keeps each one small, so that
// no append copies the text of a whole table.
QStringList buildJsonText(TImportManager& pm, const NextBlock& next, const MembersOf& membersOf,
    int total, Shape shape, bool formatting, const QString& progress)
{
    QStringList pieces;
    const QString nl = formatting ? QStringLiteral("\r\n") : QString();
    const QString ind = formatting ? QStringLiteral("  ") : QString();
    const QString base = shape == Shape::TableObject ? ind + ind : ind;
    QString text = shape == Shape::TableObject
        ? QLatin1Char('{') + nl + ind + QStringLiteral("\"Table\":")
            + (formatting ? QStringLiteral(" ") : QString()) + QLatin1Char('[') + nl
        : QLatin1Char('[') + nl;

    UiPulse pulse(pm.ProgressBar, total);
    int done = 0;
    try {
        while (plat::DataSet* ds = next()) {
            const std::vector<Member> members = membersOf(*ds);
            plat::ControlsOff off(ds);
            for (ds->First(); !ds->Eof(); ds->Next()) {
                if (done > 0)
                    text += QLatin1Char(',') + nl;
                text += base + QLatin1Char('{') + nl;
                for (size_t i = 0; i < members.size(); ++i) {
                    text += base + ind + members[i].name + QLatin1Char(':')
                        + (formatting ? QStringLiteral(" ") : QString())
                        + jsonValue(*members[i].field);
                    if (i + 1 < members.size())
                        text += QLatin1Char(',');
                    text += nl;
                }
                text += base + QLatin1Char('}');
                ++done;
                pulse.tick(done);
                if (pm.LabelInfo && (done & 255) == 0)
                    pm.LabelInfo->setText(progress + QStringLiteral(" JSON ")
                        + QString::number(done)
                        + plat::Lang::tr(QStringLiteral("IDS_IM32"), QStringLiteral(" di "))
                        + QString::number(total));
            }
            pieces << text;
            text = QString();
        }
    } catch (...) {
        pulse.finish(0);
        throw;
    }
    if (done > 0)
        text += nl;
    text += (shape == Shape::TableObject ? ind + QLatin1Char(']') + nl + QLatin1Char('}')
                                         : QStringLiteral("]"));
    text += QStringLiteral("\r\n");
    pulse.finish(0);
    pieces << text;
    return pieces;
}

// The record loop over one dataset's records.
QByteArray buildJson(TImportManager& pm, plat::DataSet& ds, const std::vector<Member>& members,
    Shape shape, bool formatting, const QString& progress)
{
    bool given = false;
    return buildJsonText(
        pm,
        [&ds, &given]() -> plat::DataSet* {
            if (given)
                return nullptr;
            given = true;
            return &ds;
        },
        [&members](plat::DataSet&) { return members; }, ds.RecordCount(), shape, formatting,
        progress)
        .join(QString())
        .toUtf8();
}

void writeJson(const QString& fileName, const QByteArray& bytes, bool bom)
{
    plat::saveFileAtomically(
        fileName,
        [&](QIODevice& out) {
            if (bom)
                out.write("\xEF\xBB\xBF", 3);
            out.write(bytes);
        },
        QStringLiteral("JSON file"));
}

// The pieces of the text encoded one after the other as they are written.
void writeJsonPieces(const QString& fileName, const QStringList& pieces)
{
    plat::saveFileAtomically(
        fileName,
        [&](QIODevice& out) {
            for (const QString& piece : pieces)
                out.write(piece.toUtf8());
        },
        QStringLiteral("JSON file"));
}

void saveJson(TImportManager& pm, const QString& fileName, const QByteArray& bytes, bool bom)
{
    if (pm.LabelInfo)
        pm.LabelInfo->setText(
            plat::Lang::tr(QStringLiteral("IDS_IM31"), QStringLiteral("Salva JSON file..")));
    writeJson(fileName, bytes, bom);
    if (pm.LabelInfo)
        pm.LabelInfo->setText(
            plat::Lang::tr(QStringLiteral("IDS_IM30"), QStringLiteral("File salvato!")));
}

std::vector<Member> allFields(plat::DataSet& ds)
{
    std::vector<Member> m;
    for (plat::Field* f : ds.Fields())
        m.push_back({ jsonString(f->FieldName()), f });
    return m;
}

std::vector<Member> ruleFields(const TImportManager& pm, plat::DataSet& ds)
{
    std::vector<Member> m;
    for (plat::Field* f : ds.Fields())
        if (pm.CheckCampoJSONSave(f->FieldName()))
            m.push_back({ jsonString(f->FieldName()), f });
    return m;
}

} // namespace

void ProjectSession::TableToJSONArray(
    plat::DataSet* dataSet, const QString& fileName, bool formatting)
{
    if (!dataSet)
        return;
    const QByteArray bytes = buildJson(manager(), *dataSet, ruleFields(manager(), *dataSet),
        Shape::Array, formatting, plat::txt("IDS_IM21", "Elaborazione"));
    saveJson(manager(), fileName, bytes, false);
}

void ProjectSession::TableToJSONDataSet(
    plat::DataSet* dataSet, const QString& fileName, bool formatting)
{
    if (!dataSet)
        return;
    const QByteArray bytes = buildJson(manager(), *dataSet, ruleFields(manager(), *dataSet),
        Shape::TableObject, formatting, plat::txt("IDS_IM21", "Elaborazione") + u' ');
    saveJson(manager(), fileName, bytes, false);
}

namespace {

// The members of the grid's array export over ds's fields: the "label"/"value" pair of the
// combos' fields, the ticked fields, or every field.
std::vector<Member> arrayMembers(plat::DataSet& ds, const std::vector<bool>* checked,
    const ChoiceList* labelCombo, const ChoiceList* valueCombo)
{
    std::vector<Member> members;
    if (labelCombo && valueCombo && labelCombo->currentIndex() > 0
        && valueCombo->currentIndex() > 0) {
        // The pair's member names are quoted like every other name, so the file is JSON that
        // any reader takes.
        members.push_back(
            { jsonString(QStringLiteral("label")), ds.FieldByName(labelCombo->currentText()) });
        members.push_back(
            { jsonString(QStringLiteral("value")), ds.FieldByName(valueCombo->currentText()) });
    } else if (checked) {
        const auto& fields = ds.Fields();
        for (size_t i = 0; i < fields.size() && i < checked->size(); ++i)
            if ((*checked)[i])
                members.push_back({ jsonString(fields[i]->FieldName()), fields[i] });
    } else {
        members = allFields(ds);
    }
    return members;
}

} // namespace

void ProjectSession::ExportTableToJSONArray(plat::DataSet* dataSet, const QString& fileName,
    bool formatting, const std::vector<bool>* checked, const ChoiceList* labelCombo,
    const ChoiceList* valueCombo, bool openForUser)
{
    if (!dataSet)
        return;
    const QByteArray bytes
        = buildJson(manager(), *dataSet, arrayMembers(*dataSet, checked, labelCombo, valueCombo),
            Shape::Array, formatting, plat::txt("IDS_IM21", "Elaborazione"));
    // No byte-order mark: JSON readers (RFC 8259) refuse a file that starts with one.
    saveJson(manager(), fileName, bytes, false);
    // An unattended run writes the file and nothing more.
    if (openForUser && !Importazione_hide())
        plat::Ui::openWrittenFile(fileName);
}

void ProjectSession::ExportBlocksToJSONArray(const std::function<plat::DataSet*()>& nextBlock,
    int total, const QString& fileName, bool formatting, const std::vector<bool>* checked,
    const ChoiceList* labelCombo, const ChoiceList* valueCombo)
{
    const QStringList pieces = buildJsonText(
        manager(), nextBlock,
        [&](plat::DataSet& ds) { return arrayMembers(ds, checked, labelCombo, valueCombo); }, total,
        Shape::Array, formatting, plat::txt("IDS_IM21", "Elaborazione"));
    // The text of a whole table is large: it is encoded and written on a worker while the
    // window stays live.
    const QString saving
        = plat::Lang::tr(QStringLiteral("IDS_IM31"), QStringLiteral("Salva JSON file.."));
    if (manager().LabelInfo)
        manager().LabelInfo->setText(saving);
    std::atomic<bool> cancel { false };
    plat::LongTask::runBeside(
        saving, cancel, [&pieces, &fileName] { writeJsonPieces(fileName, pieces); });
    if (manager().LabelInfo)
        manager().LabelInfo->setText(
            plat::Lang::tr(QStringLiteral("IDS_IM30"), QStringLiteral("File salvato!")));
    if (!Importazione_hide())
        plat::Ui::openWrittenFile(fileName);
}

void ProjectSession::ExportTableToJSONDataSet(
    plat::DataSet* dataSet, const QString& fileName, bool formatting)
{
    if (!dataSet)
        return;
    const QByteArray bytes = buildJson(manager(), *dataSet, allFields(*dataSet), Shape::TableObject,
        formatting, plat::txt("IDS_IM21", "Elaborazione") + u' ');
    saveJson(manager(), fileName, bytes, false);
}

void ProjectSession::CreateJSONFile(plat::DataSet* dataSet, bool indented, bool asArray)
{
    TImporter* dest = GetImporterDest();
    if (!dest)
        return;
    const QString folder = plat::toPortablePath(dest->PathDatabase);
    const QString file
        = plat::ChangeFileExt(plat::joinPath(folder, plat::toPortablePath(dest->GetTableName())),
            QStringLiteral(".CJSON"));
    // The table name comes from the project: the result file stays beside the destination.
    if (!plat::isInsideFolder(folder, file))
        throw plat::FileError(
            file, QStringLiteral("the result file leads outside the folder %1").arg(folder));
    if (asArray)
        TableToJSONArray(dataSet, file, indented);
    else
        TableToJSONDataSet(dataSet, file, indented);
}

void ProjectSession::UpdateQueryTreeView(const QString& queryName)
{
    Q_UNUSED(queryName);
    if (OnStateChange)
        OnStateChange(this);
}
