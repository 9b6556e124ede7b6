/*
 * Loads one database node into a table in three steps: sign in, read the node, convert its JSON to
 * rows. Each step needs the one before it, and the two service calls report failure through ok,
 * which is tested before their result is used.
 */
#include "app/core/FirebaseTableFill.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "web/core/TFirebaseDB.h"
#include "web/core/TJSONtoDataSet.h"

#include <QJsonDocument>

void FirebaseTableFill::fill(TFirebaseDB& firebase, plat::MemTable& dest, const QString& user,
    const QString& password, const QString& apiKey, const QString& database, const QString& root,
    int depth)
{
    firebase.ApiKey = apiKey;
    firebase.DatabaseURL = database;
    bool ok = false;
    // On failure the returned text is the message shown to the user.
    const QString signIn = firebase.SignInWithEmailAndPassword(user, password, {}, &ok);
    if (!ok)
        throw plat::Error(QStringLiteral("Firebase: ") + signIn);
    QString error;
    const auto node = firebase.GetNode(root, {}, &ok, &error);
    if (!ok)
        throw plat::Error(QStringLiteral("Firebase ") + root + QStringLiteral(": ") + error);
    if (!node) {
        // A missing or empty node holds no records.
        if (dest.Active())
            dest.EmptyDataSet();
        return;
    }
    const QString json = QString::fromUtf8(QJsonDocument(*node).toJson(QJsonDocument::Compact));
    // Conversion fills this local table, so dest is touched only once the converter has finished.
    plat::MemTable rows;
    TJSONtoDataSet converter;
    converter.DataSet = &rows;
    converter.NestedElementsDepth = depth;
    converter.Active(TImporter::FixJSON1(json));
    dest.CopyDataSet(rows, plat::coStructure | plat::coRestart | plat::coAppend);
}
