#pragma once
// TThreadFBDelete: deletes a Firebase node, then runs the statements on the origin's database
// with "{FIRE_ID}" bound to the confirmation ("Success delete " + the node) (see
// FirebaseThread).
//
// Log lines: "Success delete <node> thread:[<index>] " + each statement before it runs;
// nothing else on success. A refused or failed delete logs
// "error thread:[E51-<index>] root:[<node>]: <reason>" with the record and runs nothing.

#include "engine/core/FirebaseThread.h"

class TThreadFBDelete : public FirebaseThread {
public:
    // Node: the node to delete.
    TThreadFBDelete(int Index, TImportManager* Manager, TMemoReport* Log,
        const FirebaseNodePath& Node, TImporter* Origin, TFirebaseDB* Firebase,
        const QStringList& Statements, const QVariantMap& Params = {},
        const RunRecords* Records = nullptr);

protected:
    void Execute() override;
};
