// Query rules before and after each post (kinds 43 and 44), and the field references of the
// current records that rule texts use.
//
// A statement never receives a record value as text: every reference becomes a named
// parameter bound when the statement runs, so quotes, semicolons or comment marks in a value
// stay data.

#include "endpoints/core/TImporter.h"
#include "engine/core/RuleWriter.h"
#include "engine/core/RunThreads.h"
#include "engine/core/TThreadQuery.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"
#include "project/core/RunRuleParams.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

namespace {

// Runs the SQL statement of a query rule against the origin or destination, with org.(NAME) and
// dest.(NAME) standing for fields of the current records. One scanner finds these references for
// two passes: one builds a readable text for the log, the other rewrites the statement and
// collects its parameters. The log text has to be made first, because the second pass replaces the
// statement. The result then runs at once or is handed to a thread, and failures met here are
// logged before they are thrown.
struct FieldRef {
    qsizetype start = 0; // where the marker begins
    qsizetype end = 0; // one past the ")" (or past the marker when there is none)
    bool origin = true;
    bool closed = false;
    QString name;
};

// The next reference at or after from; false when there is none.
bool nextRef(const QString& text, qsizetype from, FieldRef& ref)
{
    static const QString org = QStringLiteral("org.(");
    static const QString dest = QStringLiteral("dest.(");
    const qsizetype o = text.indexOf(org, from);
    const qsizetype d = text.indexOf(dest, from);
    if (o < 0 && d < 0)
        return false;
    // The marker that comes first wins. In "dest.(A) org.(B)" d is 0 and o is 9, so origin is
    // false, name is "A" and end is 8, where the next search resumes.
    ref.origin = o >= 0 && (d < 0 || o < d);
    ref.start = ref.origin ? o : d;
    const qsizetype nameStart = ref.start + (ref.origin ? org.size() : dest.size());
    // The closing bracket is searched from the name's second character on.
    const qsizetype close = text.indexOf(QLatin1Char(')'), nameStart + 1);
    ref.closed = close >= 0;
    if (ref.closed) {
        ref.name = text.mid(nameStart, close - nameStart);
        ref.end = close + 1;
    } else {
        ref.name.clear();
        // Without a closing bracket only the marker is consumed, so the callers' loops still move
        // forward and the text after it is kept.
        ref.end = nameStart;
    }
    return true;
}

// Null covers an unclosed reference and a missing or closed dataset as well as a name that
// FindField does not find; callers treat them all alike.
plat::Field* refField(const FieldRef& ref, plat::DataSet* org, plat::DataSet* dest)
{
    plat::DataSet* ds = ref.origin ? org : dest;
    if (!ref.closed || !ds || !ds->Active())
        return nullptr;
    return ds->FindField(ref.name);
}

// Whether position lies inside a text literal ('...', '' being a quote inside it).
std::vector<bool> literalMap(const QString& sql)
{
    // The extra element keeps the index one past the last character valid.
    std::vector<bool> inside(size_t(sql.size()) + 1, false);
    bool in = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (sql.at(i) == QLatin1Char('\'')) {
            if (in && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('\'')) {
                // A doubled quote leaves the state unchanged and both halves count as inside, so
                // 'a''b' stays one literal.
                inside[size_t(i)] = inside[size_t(i + 1)] = true;
                ++i;
                continue;
            }
            in = !in;
            inside[size_t(i)] = true; // the quotes belong to the literal
            continue;
        }
        inside[size_t(i)] = in;
    }
    return inside;
}

// A quote would end the surrounding literal, and some databases read a backslash as an escape.
// Control characters, tabs and line breaks included, are refused too; an empty value passes.
bool safeInLiteral(const QString& value)
{
    for (const QChar c : value)
        if (c == QLatin1Char('\'') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            return false;
    return true;
}

QString recordRef(const RuleWriter& w, plat::DataSet* org)
{
    const int n = org && org->Active() ? org->RecNo() : 0;
    return QStringLiteral(" Record [Org.%1].(%2)").arg(w.rec.phase).arg(n);
}

} // namespace

QString RuleWriter::CheckCampiTabella(plat::DataSet* org, plat::DataSet* dest, const QString& text)
{
    QString out;
    qsizetype pos = 0;
    FieldRef ref;
    while (nextRef(text, pos, ref)) {
        out += text.mid(pos, ref.start - pos);
        // A null field or an unresolved reference adds nothing, so its marker simply vanishes from
        // the text.
        if (plat::Field* f = refField(ref, org, dest))
            out += f->IsNull() ? QString() : f->AsString();
        pos = ref.end;
    }
    out += text.mid(pos);
    return out;
}

// On false, sql is unchanged but params may already hold entries from earlier references, so the
// caller must drop both.
bool RuleWriter::BindCampiTabella(
    plat::DataSet* org, plat::DataSet* dest, QString& sql, QVariantMap& params, QString* why)
{
    // The map describes the original sql, so it is indexed with positions in that text, not in
    // out.
    const std::vector<bool> inLiteral = literalMap(sql);
    QString out;
    qsizetype pos = 0;
    FieldRef ref;
    while (nextRef(sql, pos, ref)) {
        plat::Field* f = refField(ref, org, dest);
        const QVariant value = f && !f->IsNull() ? f->Value() : QVariant();
        qsizetype start = ref.start;
        qsizetype end = ref.end;
        // 'org.(NAME)': the whole literal is the value.
        const bool wholeLiteral = start > pos && end < sql.size()
            && sql.at(start - 1) == QLatin1Char('\'') && sql.at(end) == QLatin1Char('\'')
            && (start < 2 || !inLiteral[size_t(start - 2)]
                || sql.at(start - 2) != QLatin1Char('\''))
            && (end + 1 >= sql.size() || sql.at(end + 1) != QLatin1Char('\''));
        // The quotes go too, since a placeholder left between them would be plain text:
        // x='org.(COD)' becomes x=:qv_ref_1. The tests on the neighbouring characters keep half of
        // a doubled quote from being taken for a delimiter.
        if (wholeLiteral) {
            --start;
            ++end;
        }
        out += sql.mid(pos, start - pos);
        // Inside a longer literal a parameter would not be recognised, so here the value itself is
        // spliced in after the character check: 'A-org.(COD)' with 7 gives 'A-7'.
        if (!wholeLiteral && inLiteral[size_t(ref.start)]) {
            const QString text = f && !f->IsNull() ? f->AsString() : QString();
            if (!safeInLiteral(text)) {
                if (why)
                    *why = QStringLiteral("the value of %1 cannot go inside a text literal")
                               .arg(ref.name);
                return false;
            }
            out += text;
        } else {
            // Numbering follows the map's size, so a field referenced twice gets two parameters.
            // Names already in params must not clash with this pattern.
            const QString name = QStringLiteral("qv_ref_%1").arg(params.size() + 1);
            // A null field binds an empty QVariant, while an unresolved reference binds one that
            // holds a null QString and so keeps a string type.
            params.insert(name, f ? (f->IsNull() ? QVariant() : value) : QVariant(QString()));
            out += QLatin1Char(':') + name;
        }
        pos = end;
    }
    out += sql.mid(pos);
    sql = out;
    return true;
}

void RuleWriter::WriteRegolaQueryBeforePost(
    plat::DataSet* org, plat::DataSet* dest, const QString& params)
{
    WriteRegolaQuery(org, dest, params, false);
}

void RuleWriter::WriteRegolaQueryAfterPost(
    plat::DataSet* org, plat::DataSet* dest, const QString& params)
{
    WriteRegolaQuery(org, dest, params, true);
}

void RuleWriter::WriteRegolaQuery(
    plat::DataSet* org, plat::DataSet* dest, const QString& params, bool afterPost)
{
    const auto rule = ruleparams::QueryRuleParams::decode(params);
    QString sql = rule.statement;
    sql.replace(plat::marks::LineBreak, QLatin1Char('\n'));
    const bool onOrigin = rule.sideFlag;
    const bool threaded = rule.threads;
    TImporter* imp = onOrigin ? pm.GetImporterOrg() : pm.GetImporterDest();
    if (!imp || sql.trimmed().isEmpty())
        return;

    const QString label
        = afterPost ? QStringLiteral("QueryAfterPost:") : QStringLiteral("QueryBeforePost:");
    QVariantMap bound;
    QString why;
    // Must precede the binding, which overwrites sql with placeholders; the log would otherwise
    // show parameter names instead of values.
    const QString shown = CheckCampiTabella(org, dest, sql);
    if (!BindCampiTabella(org, dest, sql, bound, &why)) {
        const QString line = QStringLiteral("[E51]") + recordRef(*this, org) + QLatin1Char(' ')
            + label + shown + QStringLiteral(": ") + why;
        if (pm.MemoInfo)
            pm.MemoInfo->AddR(line);
        throw plat::DatabaseError(why, shown);
    }

    if (threaded) {
        auto* thread = new TThreadQuery(&pm, imp, sql, bound, afterPost, &rec);
        // Waiting for a slot after a successful start holds back the record loop when threads pile
        // up. A failure inside the thread surfaces later, when the run collects worker failures.
        if (pm.Threads().start(thread))
            pm.Threads().waitForSlot();
        return;
    }

    try {
        imp->ExecuteQuery(sql, bound);
    } catch (const plat::Error& e) {
        if (pm.MemoInfo)
            pm.MemoInfo->AddR(QStringLiteral("[E51]") + recordRef(*this, org) + QLatin1Char(' ')
                + label + shown + QStringLiteral(": ") + e.message());
        throw;
    }
    // Success is logged only for visible runs and statements run directly, whereas the error lines
    // above are written in hidden runs as well.
    if (!pm.Importazione_hide() && pm.MemoInfo)
        pm.MemoInfo->AddR(label + shown);
}
