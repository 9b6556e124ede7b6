/*
 * Deletes the node and, only once that has succeeded, gives the reply to RunStatements twice: as
 * the bound value and as the start of the log prefix.
 */
#include "engine/core/TThreadFBDelete.h"

#include "web/core/FirebaseError.h"
#include "web/core/TFirebaseDB.h"

TThreadFBDelete::TThreadFBDelete(int Index, TImportManager* Manager, TMemoReport* Log,
    const FirebaseNodePath& Node, TImporter* Origin, TFirebaseDB* Firebase,
    const QStringList& Statements, const QVariantMap& Params, const RunRecords* Records)
    : FirebaseThread(Index, Manager, Log, Node, Origin, Firebase, Statements, Params, Records)
{
}

void TThreadFBDelete::Execute()
{
    bool ok = false;
    QString reply;
    try {
        reply = m_firebase->DeleteNode(Node(), {}, &ok);
    } catch (const FirebaseError& e) {
        LogError(QStringLiteral("E51"), NodeText(), e.message());
        return;
    }
    // A refusal arrives without an exception, its reason in reply, so ok is tested before reply is
    // used as the value for the statements.
    if (!ok) {
        LogError(QStringLiteral("E51"), NodeText(), reply);
        return;
    }
    RunStatements(reply,
        reply + QStringLiteral(" thread:[") + QString::number(RecordIndex())
            + QStringLiteral("] "));
}
