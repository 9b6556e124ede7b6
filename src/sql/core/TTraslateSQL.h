#pragma once
// TTraslateSQL: the schema-script generator component of the main window. It holds the origin
// connection, the target dialect and the two endpoints, opens the generator window
// ("TTraslate_Dlg", asked through the Ui port) on request, and hands back the tables the
// window created in the destination database through EndTraslate. It also opens the
// type-mapping editor.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class TImporter;

namespace plat {
class Connection;
}

class TTraslateSQL : public QObject {
    Q_OBJECT
public:
    explicit TTraslateSQL(QObject* parent = nullptr);

    plat::Connection* FDConnection = nullptr;
    // The target dialect ("FB", "SQLite", "MSSQL", "Ora", "IB", "MySQL", "PG", "MDB").
    QString Driver;
    TImporter* ImporterDest = nullptr;
    TImporter* ImporterOrg = nullptr;
    // Raised after the window closed with OK (the destination database was created and
    // filled), with the created destination tables, upper-cased, in generation order.
    std::function<void(QObject* sender, const QStringList& tables)> EndTraslate;
    QString OrgKind;
    QString TableSearch;

    // Set by the window before it closes with OK: the created tables and, for each, the
    // origin table it was generated from. Valid during EndTraslate.
    QStringList CreatedTables;
    std::vector<std::pair<QString, QString>> CreatedPairs;

    // Opens the generator for one table, or for every table when table is empty. Nothing
    // while FDConnection is unset.
    void Execute(const QString& table);
    // The type-mapping editor, modal.
    void Mapping();

    static QString dialogName() { return QStringLiteral("TTraslate_Dlg"); }
};
