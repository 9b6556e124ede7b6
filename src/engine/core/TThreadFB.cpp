/*
 * Turns the current record of a dataset into JSON text and writes it under a Firebase node from a
 * worker thread. The constructor does the conversion, so Execute works from the stored text and
 * never touches the dataset. Execute then passes the key of the new child to RunStatements, both
 * as the bound value and inside the log prefix; a failed write ends it before that.
 */
#include "engine/core/TThreadFB.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "runlog/core/TMemoReport.h"
#include "web/core/FirebaseError.h"
#include "web/core/TFirebaseDB.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

using plat::FieldType;

namespace {

// One JSON value as text (strings quoted and escaped).
QString jsonText(const QJsonValue& value)
{
    // QJsonDocument takes only an array or object at its top level, so the value is wrapped in an
    // array and the brackets are cut off: 5 becomes [5], three bytes, and mid(1, 1) leaves 5.
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QJsonValue jsonValue(const plat::Field& field)
{
    // Tested before the type, so that a null number or text does not go out as 0 or an empty
    // string.
    if (field.IsNull())
        return QJsonValue(QJsonValue::Null);
    switch (field.DataType()) {
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftShortint:
    case FieldType::ftWord:
    case FieldType::ftLongWord:
    case FieldType::ftLargeint:
        return QJsonValue(field.AsLargeInt());
    case FieldType::ftSingle:
    case FieldType::ftFloat:
    case FieldType::ftCurrency:
        return QJsonValue(field.AsFloat());
    case FieldType::ftBoolean:
        return QJsonValue(field.AsBoolean());
    default:
        return QJsonValue(field.AsString());
    }
}

} // namespace

TThreadFB::TThreadFB(int Index, TImportManager* Manager, TMemoReport* Log,
    const FirebaseNodePath& Node, TImporter* Origin, TFirebaseDB* Firebase,
    const plat::DataSet& Record, const QStringList& Statements, const QVariantMap& Params,
    const RunRecords* Records)
    : FirebaseThread(Index, Manager, Log, Node, Origin, Firebase, Statements, Params, Records)
{
    try {
        m_json = JsonOf(Record);
    } catch (const plat::Error& e) {
        // The constructor runs on the main thread, where the log lives.
        if (Log)
            Log->AddR(QStringLiteral("error thread:[") + QString::number(Index)
                + QStringLiteral("] ") + e.message() + RecordRef());
        // Rethrown after logging, so no thread object comes into being with an empty body.
        throw;
    }
}

QString TThreadFB::JsonOf(const plat::DataSet& Record)
{
    if (!Record.Active())
        throw plat::DataSetError(QStringLiteral("The record to write to Firebase is not open"));
    QString json = QStringLiteral("{");
    bool first = true;
    for (const plat::Field* field : Record.Fields()) {
        if (!first)
            json += QLatin1Char(',');
        first = false;
        // The name goes through jsonText too, so quotes in a field name are escaped.
        json += jsonText(QJsonValue(field->FieldName())) + QLatin1Char(':')
            + jsonText(jsonValue(*field));
    }
    return json + QLatin1Char('}');
}

void TThreadFB::Execute()
{
    bool ok = false;
    QString key;
    try {
        key = m_firebase->SetNode(Node(), m_json, &ok);
    } catch (const FirebaseError& e) {
        LogError(QStringLiteral("E51"), NodeText(), e.message());
        return;
    }
    // When ok is false, key holds the reply to log as the reason, so it must not reach
    // RunStatements.
    if (!ok) {
        LogError(QStringLiteral("E51"), NodeText(), key);
        return;
    }
    const QString prefix = QStringLiteral("thread:[") + QString::number(RecordIndex())
        + QStringLiteral("] root:[") + key + QStringLiteral("] ");
    if (!HasDatabase()) {
        Log(prefix);
        return;
    }
    RunStatements(key, prefix);
}
