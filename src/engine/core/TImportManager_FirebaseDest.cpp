// The Firebase destination of a run: the sign-in at the start, one worker thread per record
// that pushes (or deletes) it, and the node path resolved from the record. Record values go
// into the path only as whole segments, so no value can address another node.

#include "engine/core/RuleWriter.h"
#include "engine/core/RunThreads.h"
#include "engine/core/TThreadFB.h"
#include "engine/core/TThreadFBDelete.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextMarks.h"
#include "platform/ui/Lang.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"
#include "web/core/FirebaseError.h"
#include "web/core/TFirebaseDB.h"

namespace {

QString settingValue(const QStringList& fields, int index)
{
    const QString v = fields.value(index);
    return v == QLatin1String(" ") ? QString() : v;
}

} // namespace

TFirebaseDB* TImportManager::GetFirebase()
{
    if (!Firebase)
        Firebase = new TFirebaseDB(this);
    return Firebase;
}

bool TImportManager::ReadConfigFirebase(const QString& config)
{
    TFirebaseDB* fb = GetFirebase();
    // The client's settings and token must not change under running node calls.
    if (Threads().count() > 0)
        Threads().waitAll();

    // Fields by position: an empty key leaves the URL where it is instead of moving it up.
    QStringList fields = config.split(plat::marks::TokenEnd);
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    if (fields.size() > 0)
        fb->ApiKey = settingValue(fields, 0);
    if (fields.size() > 1)
        fb->DatabaseURL = settingValue(fields, 1);
    if (fields.size() > 2)
        fb->Root = settingValue(fields, 2);
    const QString email = settingValue(fields, 3);
    const QString sealed = settingValue(fields, 4);
    const QString password = sealed.isEmpty() ? QString() : DeCriptaRiga(sealed);

    QString result;
    bool ok = false;
    try {
        ok = fb->SignInWithEmailAndPassword(email, password, result);
    } catch (const plat::Error& e) {
        result = e.message();
    }
    if (!ok && MemoInfo)
        MemoInfo->AddR(QStringLiteral("[E50] ")
                + plat::Lang::tr(
                    QStringLiteral("IDS_FB1"), QStringLiteral("Accesso a Firebase non riuscito: "))
                + result,
            true);
    return ok;
}

FirebaseNodePath RuleWriter::ResolveNodePath(
    const QString& text, plat::DataSet* org, plat::DataSet* dest)
{
    FirebaseNodePath node;
    for (const QString& piece : text.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString segment = RuleWriter::CheckCampiTabella(org, dest, piece);
        if (!segment.isEmpty())
            node.append(segment);
    }
    return node;
}

FirebaseNodePath RuleWriter::FirebaseNode(plat::DataSet* org, plat::DataSet* dest) const
{
    return ResolveNodePath(pm.Firebase ? pm.Firebase->Root : QString(), org, dest);
}

namespace {

// The records a thread names when the caller gives none: the given origin record and the
// current phase.
RunRecords recordsOf(const TImportManager& pm, plat::DataSet* org, plat::DataSet* dest)
{
    RunRecords rec;
    rec.orgDs = org;
    rec.destDs = dest;
    rec.phase = pm.CurrentPhaseName();
    if (rec.phase.isEmpty())
        rec.phase = pm.RunPhaseName;
    return rec;
}

// Each statement's field references bound as parameters; a statement whose references
// cannot be bound is left out and logged.
QStringList boundStatements(TImportManager& pm, const QStringList& sql, plat::DataSet* org,
    plat::DataSet* dest, QVariantMap& params)
{
    QStringList out;
    for (QString statement : sql) {
        QString why;
        if (RuleWriter::BindCampiTabella(org, dest, statement, params, &why))
            out << statement;
        else if (pm.MemoInfo)
            pm.MemoInfo->AddR(QStringLiteral("[E51] ") + statement + QStringLiteral(": ") + why);
    }
    return out;
}

} // namespace

bool TImportManager::WriteFirebase(int index, const FirebaseNodePath& node, QString& result,
    const QStringList& sql, plat::DataSet* dest, plat::DataSet* org, const RunRecords* records)
{
    result.clear();
    const RunRecords own = recordsOf(*this, org, dest);
    QThread* thread = nullptr;
    try {
        if (!dest)
            throw plat::DataSetError(QStringLiteral("No destination record for Firebase"));
        QVariantMap params;
        const QStringList statements = boundStatements(*this, sql, org, dest, params);
        thread = new TThreadFB(index, this, MemoInfo, node, GetImporterOrg(), GetFirebase(), *dest,
            statements, params, records ? records : &own);
    } catch (const plat::Error& e) {
        if (MemoInfo)
            MemoInfo->AddR(
                QStringLiteral("error thread:[E51-%1] root:[%2]: ").arg(index).arg(node.toText())
                + e.message());
        return false;
    }
    if (!Threads().start(thread))
        return false;
    Threads().waitForSlot();
    return true;
}

bool TImportManager::DeleteFirebase(int index, const FirebaseNodePath& node, QString& result,
    const QStringList& sql, plat::DataSet* dest, plat::DataSet* org, const RunRecords* records)
{
    result.clear();
    const RunRecords own = recordsOf(*this, org, dest);
    QThread* thread = nullptr;
    try {
        QVariantMap params;
        const QStringList statements = boundStatements(*this, sql, org, dest, params);
        thread = new TThreadFBDelete(index, this, MemoInfo, node, GetImporterOrg(), GetFirebase(),
            statements, params, records ? records : &own);
    } catch (const plat::Error& e) {
        if (MemoInfo)
            MemoInfo->AddR(
                QStringLiteral("error thread:[E51-%1] root:[%2]: ").arg(index).arg(node.toText())
                + e.message());
        return false;
    }
    if (!Threads().start(thread))
        return false;
    Threads().waitForSlot();
    return true;
}
