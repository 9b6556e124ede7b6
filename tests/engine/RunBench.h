#pragma once
// A phase run as the program sets one up: the manager with both endpoints (each with its
// kind chooser), a scripted user, private folders, a folder for delimited files and a
// SQLite database; rules go straight into the rule map.

#include "common/TestSupport.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/ValueListSink.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/CommandButton.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace runtest {

inline QString qs(const char* s)
{
    return QString::fromUtf8(s);
}

// A database kind of the run's tables: its caption in the kind list, the test server it needs
// (null for SQLite, which is embedded) and its driver.
struct DbKind {
    const char* name;
    const char* caption;
    const char* server;
    const char* driver;
};

inline const DbKind kSqlite { "SQLite", "SQLLite Native", nullptr, "SQLite" };
inline const DbKind kPostgres { "PostgreSQL", "PostgreSQL Native", "PG", "PG" };
inline const DbKind kMariaDb { "MariaDB", "MYSQL Native", "MARIADB", "MySQL" };
inline const DbKind kFirebird { "Firebird", "Firebird Native", "FB", "FB" };

inline void PrintTo(const DbKind& k, std::ostream* os)
{
    *os << k.name;
}

inline std::ostream& operator<<(std::ostream& os, const DbKind& k)
{
    return os << k.name;
}

// Rule parameters: each token followed by U+0004.
inline QString params(std::initializer_list<QString> tokens)
{
    QString out;
    for (const QString& t : tokens)
        out += t + QChar(0x0004);
    return out;
}

inline QString params(std::initializer_list<const char*> tokens)
{
    QString out;
    for (const char* t : tokens)
        out += qs(t) + QChar(0x0004);
    return out;
}

inline QStringList list(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* i : items)
        out << qs(i);
    return out;
}

// The run-parameter list of a manager (name=value lines).
struct Lines : ValueListSink {
    QStringList lines() const override { return m_lines; }
    void setLines(const QStringList& lines) override { m_lines = lines; }
    QStringList m_lines;
};

// The lines a run writes for single records (discards, rejections, lookups that fail, keys
// not found, updated and deleted records), in their order, one a line: those the record loop
// and the batch path both write. The batch path words its accept test's line in a form of
// its own ("[E43] Prg." in place of "[E44]Record [Prg."), given here in the record loop's
// form; its line for a key that an update finds in no destination record ("[E193] <keys> not
// found:RecNo..."), which the record loop walking the origin does not write, is left out.
// The name of the run's destination table reads "<table>".
inline std::string recordLines(const QStringList& lines, const QString& table)
{
    static const QRegularExpression code(QStringLiteral("^\\[E\\d+\\]"));
    const QString batchAccept = QStringLiteral("[E43] Prg.");
    QStringList out;
    for (const QString& l : lines) {
        if (l.startsWith(QStringLiteral("[E193] "))
            && l.contains(QStringLiteral(" not found:RecNo")))
            continue;
        if (l.startsWith(batchAccept))
            out << QStringLiteral("[E44]Record [Prg.") + l.mid(batchAccept.size());
        else if (code.match(l).hasMatch() || l.startsWith(QStringLiteral("Record [Prg."))
            || l.startsWith(QStringLiteral("Aggiornamento record"))
            || l.startsWith(QStringLiteral("Cancellati:")))
            out << l;
    }
    return out.join(QLatin1Char('\n'))
        .replace(table, QStringLiteral("<table>"), Qt::CaseInsensitive)
        .toStdString();
}

struct Side {
    Side(const char* name, TTipoLista side)
        : imp(&owner)
    {
        imp.SetName(QString::fromLatin1(name));
        imp.SetTipoLista(side);
        imp.SetOrgDriver(&kinds);
    }
    ~Side() { imp.SetActive(false); }

    void kind(const char* caption)
    {
        imp.SetActive(true);
        ASSERT_TRUE(kinds.choose(QString::fromUtf8(caption))) << caption;
        imp.TipoDriver = QString::fromUtf8(caption);
    }
    // A delimited file of the folder, opened.
    void csv(const QString& folder, const QString& table)
    {
        kind("CSV,TXT");
        imp.PathDatabase = folder;
        imp.TableName = table;
        ASSERT_TRUE(imp.OpenTableR(table, -1)) << imp.OpenError.toStdString();
    }
    // A database table, opened; settings empty for the SQLite file.
    void database(const char* caption, const QString& sqliteFile,
        const std::optional<testsupport::ServerSettings>& s, const QString& table, int limit = 0)
    {
        kind(caption);
        if (s) {
            imp.Connection->setParamValue(qs("Server"), s->host);
            imp.Connection->setParamValue(qs("Port"), QString::number(s->port));
            imp.Connection->setParamValue(qs("Database"), s->database);
            imp.Connection->setParamValue(qs("User_Name"), s->user);
            imp.Connection->setParamValue(qs("Password"), s->password);
        } else {
            imp.Connection->setParamValue(qs("Database"), sqliteFile);
            imp.PathDatabase = sqliteFile;
        }
        imp.Connection->Open();
        imp.GetTableNames();
        imp.TableName = table;
        ASSERT_TRUE(imp.OpenTableR(table, limit)) << imp.OpenError.toStdString();
    }

    QObject owner;
    ChoiceListModel kinds;
    TImporter imp;
};

// A start or stop button of the host window.
struct Button : CommandButton {
    QString caption() const override { return m_caption; }
    void setCaption(const QString& text) override { m_caption = text; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    void setVisible(bool visible) override { m_visible = visible; }
    void setOnClick(ClickEvent handler) override { m_click = std::move(handler); }
    void click()
    {
        if (m_click)
            m_click();
    }
    QString m_caption;
    bool m_enabled = true;
    bool m_visible = true;
    ClickEvent m_click;
};

class RunTest : public ::testing::Test {
protected:
    RunTest()
    {
        m_saved = plat::formatSettings();
        plat::formatSettings() = plat::FormatSettings::italian();
        pm.SetImporter(&org.imp, &dest.imp, nullptr);
        pm.MemoInfo = &log;
        pm.RunPhaseName = qs("P1");
        pm.AskUser = false;
    }
    ~RunTest() override
    {
        pm.MemoInfo = nullptr;
        plat::formatSettings() = m_saved;
    }

    QString path(const char* name) const { return dir.filePath(qs(name)); }
    void writeFile(const char* name, const QByteArray& bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    int rule(TTipoRegola kind, const char* origine, const char* destinazione, const QString& params)
    {
        const int n = int(pm.MapRegole.size()) + 1;
        pm.MapRegole[n] = tRegola(
            kind, qs(origine), qs(destinazione), params, plat::TColor(0), QString(), true);
        return n;
    }
    // A plain copy of one field.
    int copy(const char* origine, const char* destinazione)
    {
        return rule(kindNumber(RuleKind::CopyFields), origine, destinazione, QString());
    }
    QStringList lines() const { return log.FullList(); }
    QString text() const { return lines().join(QLatin1Char('\n')); }
    // The run log lines that start with prefix.
    QStringList linesStarting(const QString& prefix) const
    {
        QStringList out;
        for (const QString& l : lines())
            if (l.startsWith(prefix))
                out << l;
        return out;
    }

    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    TMemoReport log;
    Side org { "ImporterOrg", tlOrigine };
    Side dest { "ImporterDest", tlDestinazione };
    TImportManager pm;

private:
    plat::FormatSettings m_saved;
};

// A table of its own on a database, dropped at the end.
struct ScratchTable {
    ScratchTable(const QString& driver, const QString& sqliteFile,
        const std::optional<testsupport::ServerSettings>& s, const QString& columns)
    {
        c.setDriverName(driver);
        if (s) {
            c.setParamValue(qs("Server"), s->host);
            c.setParamValue(qs("Port"), QString::number(s->port));
            c.setParamValue(qs("Database"), s->database);
            c.setParamValue(qs("User_Name"), s->user);
            c.setParamValue(qs("Password"), s->password);
        } else {
            c.setParamValue(qs("Database"), sqliteFile);
        }
        c.Open();
        name = qs("RUN_")
            + QString::number(QRandomGenerator::global()->bounded(1u << 30), 36).toUpper();
        c.ExecSQL(qs("CREATE TABLE ") + quoted() + qs(" (") + columns + qs(")"));
        if (c.InTransaction())
            c.Commit();
    }
    ~ScratchTable()
    {
        try {
            if (c.InTransaction())
                c.Rollback();
            c.ExecSQL(qs("DROP TABLE ") + quoted());
            if (c.InTransaction())
                c.Commit();
        } catch (const std::exception&) {
        }
    }
    QString quoted() const { return plat::quoteIdentifier(c.DriverName(), name); }
    QStringList column(const char* field, const char* orderBy)
    {
        QStringList out;
        for (const QVariantList& row : c.queryRows(qs("SELECT ") + qs(field) + qs(" FROM ")
                 + quoted() + qs(" ORDER BY ") + qs(orderBy)))
            out << row.value(0).toString();
        if (c.InTransaction())
            c.Commit();
        return out;
    }
    void exec(const QString& sql)
    {
        c.ExecSQL(sql);
        if (c.InTransaction())
            c.Commit();
    }

    plat::Connection c;
    QString name;
};

} // namespace runtest
