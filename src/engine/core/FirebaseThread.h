#pragma once
// FirebaseThread: what the Firebase threads (TThreadFB, TThreadFBDelete) share: the client,
// the node, and the statements that run after the Firebase call on the origin's database.
//
// In a statement "{FIRE_ID}" stands for the Firebase answer (the new key, the delete
// confirmation). The answer is bound as the parameter :FIRE_ID, never spliced into the
// text: a bare {FIRE_ID} and a text literal that is just '{FIRE_ID}' both become :FIRE_ID.
// Inside a longer literal ('key-{FIRE_ID}') there is no parameter to bind, so the answer is
// written into the literal, which is done only for answers of letters, digits, blanks and
// "-_./:" (Firebase keys always are); any other answer fails that statement. The answer is
// used only after the client said it is one (ok): an error answer is logged with its record
// and no statement runs.
//
// The client is called from the worker thread (its node calls may run on several threads
// at once; no sign-in may happen while the run's threads are running) and must outlive the
// thread, which the end-of-run wait of the engine sees to.

#include "engine/core/WorkerThread.h"
#include "web/core/FirebaseNodePath.h"

#include <QVariantMap>

class TFirebaseDB;

class FirebaseThread : public WorkerThread {
public:
    const FirebaseNodePath& Node() const { return m_node; }
    const QStringList& Statements() const { return m_statements; }
    QString Description() const override;

    // The statement as it is run: U+0003 marks (line breaks of rule parameters) as blanks
    // and every "{FIRE_ID}" as described above. Throws plat::DatabaseError when the answer
    // cannot go where the statement has it.
    static QString BindFireId(const QString& statement, const QString& answer);
    // The statement as the log shows it: the marks as blanks, "{FIRE_ID}" as the answer.
    static QString ShownStatement(const QString& statement, const QString& answer);

protected:
    // Throws plat::Error for a missing client.
    FirebaseThread(int Index, TImportManager* Manager, TMemoReport* Log,
        const FirebaseNodePath& Node, TImporter* Origin, TFirebaseDB* Firebase,
        const QStringList& Statements, const QVariantMap& Params, const RunRecords* Records);

    // With a database origin and statements: opens the private connection and runs each
    // statement in list order with the answer bound, each logged first as linePrefix +
    // the statement shown. The first failure is logged and ends the list.
    void RunStatements(const QString& answer, const QString& linePrefix);
    // "root:[<node>]"
    QString NodeText() const;

    TFirebaseDB* m_firebase = nullptr;

private:
    FirebaseNodePath m_node;
    QStringList m_statements;
    QVariantMap m_params;
};
