/*
 * Builds, in a temporary folder, what a run of a multi-phase project needs: the database, the CSV
 * sources and a saved project file that joins them. The constructor does this in a fixed order,
 * because each phase refers to the database made before it, and the project is saved last, once it
 * holds the phases, the variable and the settings record. The host and its lists live only during
 * construction; afterwards a test works with the file at `project` and reads the outcome with
 * rows(), which opens a connection of its own.
 */
#pragma once
// A project of three phases, written by the program's own project code: "Prima" imports
// a.csv into T1, "Seconda" b.csv into T2 and "Terza" c.csv into T3 of one SQLite database.
// Each phase copies ID and NOME and writes the project variable #SEDE# (stored as "Roma")
// into CITTA with a fixed-value rule; "Prima" also has the rule that empties its destination
// before a sequence (kind 48). Every table holds the row 9 "Vecchio" before a run.
// Header-only; the test links the engine.

#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "project/core/ValueRuleParams.h"

#include <QFile>
#include <QTemporaryDir>

namespace testsupport {

// The object must outlive every use of its paths: the temporary folder is removed with it, and
// `db` and `project` are plain texts that point into that folder.
class PhaseProject {
public:
    // askVariables: the project asks its variables before every run (ShowParamStart).
    explicit PhaseProject(bool askVariables = false)
    {
        db = dir.filePath(QStringLiteral("fasi.sqlite"));
        {
            // The inner block closes this connection before the project code below works with the
            // same file.
            plat::Connection c;
            c.setDriverName(QStringLiteral("SQLite"));
            c.setParamValue(QStringLiteral("Database"), db);
            c.Open();
            for (const char* t : { "T1", "T2", "T3" }) {
                const QString table = QString::fromLatin1(t);
                c.ExecSQL(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, "
                                         "NOME VARCHAR(40), CITTA VARCHAR(40))")
                              .arg(table));
                // No CSV file holds the key 9 (they use 1 to 5), so the old row cannot clash with
                // an imported one, and whether it is still there after a run shows if the table
                // was emptied.
                c.ExecSQL(
                    QStringLiteral("INSERT INTO %1 VALUES (9, 'Vecchio', 'Nessuna')").arg(table));
            }
            if (c.InTransaction())
                c.Commit();
        }
        write("a.csv", "ID;NOME\r\n1;Anna\r\n2;Bruno\r\n");
        write("b.csv", "ID;NOME\r\n3;Carla\r\n");
        write("c.csv", "ID;NOME\r\n4;Dario\r\n5;Elena\r\n");

        // The manager keeps pointers to both lists, so they are declared before the host and
        // destroyed after it.
        ChoiceListModel phases;
        RuleListModel list;
        ImportHost host;
        TImporter& org = host.origin();
        TImporter& dest = host.destination();
        org.SetActive(true);
        dest.SetActive(true);
        TImportManager& pm = host.manager();
        pm.SetComboImportazioni(&phases);
        pm.SetListBoxRegole(&list);
        const struct {
            const char* phase;
            const char* file;
            const char* table;
        } rows[] = { { "Prima", "A.CSV", "T1" }, { "Seconda", "B.CSV", "T2" },
            { "Terza", "C.CSV", "T3" } };
        // `org` and `dest` are the same two objects in every pass, so their paths, table and
        // connection are set anew before SaveCurImport takes the phase under its name.
        for (const auto& r : rows) {
            const QString phase = QString::fromLatin1(r.phase);
            if (!pm.NewImport(phase) || !host.chooseKind(org, QStringLiteral("CSV,TXT"))
                || !host.chooseKind(dest, QStringLiteral("SQLLite Native")))
                throw plat::Error(QStringLiteral("the phase could not be made"));
            org.PathDatabase = dir.path();
            org.PathDatabaseOld.clear();
            org.TableName = QString::fromLatin1(r.file);
            dest.PathDatabase = db;
            dest.PathDatabaseOld.clear();
            dest.TableName = QString::fromLatin1(r.table);
            dest.Connection->setParamValue(QStringLiteral("Database"), db);
            if (phase == QLatin1String("Prima"))
                pm.AddMacroRegola(kindNumber(RuleKind::EmptyDestinationMulti),
                    QStringLiteral("Svuota tabella destinazione"), pm.ColorMacroRegole);
            pm.AddRegola(QStringLiteral("ID"), QStringLiteral("ID"), QString(), false);
            pm.AddRegola(QStringLiteral("NOME"), QStringLiteral("NOME"), QString(), false);
            // The rule carries the variable's name and not its value; the text must match the name
            // given to AddVarSost below.
            ruleparams::FixedValueParams fixed;
            fixed.value = QStringLiteral("#SEDE#");
            pm.AddRegolaAvanzata(kindNumber(RuleKind::FixedValue), QStringLiteral(" "),
                QStringLiteral("CITTA"), fixed.encode(), pm.ColorFisso, 0);
            pm.SaveCurImport(phase);
        }
        pm.AddVarSost(QStringLiteral("#SEDE#=Roma"));
        pm.CreateProjectTables();
        // The project table may or may not hold its record yet: an empty one gets a new row,
        // otherwise the current row is edited. Either way a field can be set only between that
        // call and Post.
        plat::MemTable& record = *pm.tblProject;
        if (record.IsEmpty())
            record.Append();
        else
            record.Edit();
        record.FieldByName(QStringLiteral("ShowParamStart"))->setAsBoolean(askVariables);
        record.Post();
        // The loop ends on "Terza", so the first phase is activated again before the save.
        pm.AttivaSubProject(QStringLiteral("Prima"));
        project = dir.filePath(QStringLiteral("fasi.tsp"));
        pm.SetProjectFileName(project);
        if (!pm.Save(false, true))
            throw plat::Error(QStringLiteral("the project could not be saved"));
        org.SetActive(false);
        dest.SetActive(false);
    }

    // The rows of the table as "ID:NOME:CITTA", by ID.
    QStringList rows(const char* table) const
    {
        plat::Connection c;
        c.setDriverName(QStringLiteral("SQLite"));
        c.setParamValue(QStringLiteral("Database"), db);
        c.Open();
        QStringList out;
        // A NULL comes out as empty text, so the old row reads "9:Vecchio:Nessuna" and an imported
        // row without a name would read "1::Roma".
        for (const QVariantList& row :
            c.queryRows(QStringLiteral("SELECT ID, NOME, CITTA FROM %1 ORDER BY ID")
                            .arg(QString::fromLatin1(table))))
            out << row.value(0).toString() + QLatin1Char(':') + row.value(1).toString()
                    + QLatin1Char(':') + row.value(2).toString();
        return out;
    }

    QTemporaryDir dir;
    QString db;
    QString project;

private:
    // The file is opened without text translation, so the CRLF line ends stay as given on every
    // platform; a short write throws just as a failed open does.
    void write(const char* name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            throw plat::Error(QStringLiteral("fixture not written"));
    }
};

} // namespace testsupport
