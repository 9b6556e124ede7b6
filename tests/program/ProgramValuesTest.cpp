// Values as they stand in the origin, through the calpurna program itself into each of the four
// databases, on the batch path and on the record loop: whole numbers of 64 bits, times, texts
// cut to their column, empty values into NOT NULL columns, and the origin-file rules after a
// run that refused or cut values. The rows and the log are read back.

#include "ProgramProcess.h"
#include "common/TestSupport.h"

#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RuleKind.h"
#include "project/core/RunRuleParams.h"
#include "project/core/TImportManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <memory>
#include <optional>
#include <ostream>
#include <tuple>

#include <gtest/gtest.h>

using namespace programtest;

namespace programvaluestest {

namespace {

struct Server {
    const char* name;
    const char* caption; // the endpoint kind
    const char* server; // nullptr: SQLite
    const char* driver;
};

const Server kSqlite { "SQLite", "SQLLite Native", nullptr, "SQLite" };
const Server kPostgres { "PostgreSQL", "PostgreSQL Native", "PG", "PG" };
const Server kMariaDb { "MariaDB", "MYSQL Native", "MARIADB", "MySQL" };
const Server kFirebird { "Firebird", "Firebird Native", "FB", "FB" };
const Server kServers[] = { kSqlite, kPostgres, kMariaDb, kFirebird };

void PrintTo(const Server& s, std::ostream* os)
{
    *os << s.name;
}

QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The lines of the standard output that contain text, letter case aside (PostgreSQL folds
// the names of the fields).
int linesWith(const Result& r, const QString& text)
{
    int n = 0;
    for (const QString& line : r.out.split(QLatin1Char('\n')))
        n += line.contains(text, Qt::CaseInsensitive) ? 1 : 0;
    return n;
}

// The destination table CLIENTI-like of one case: ID, NOME and CITTA of the types the case
// gives, in the sample's SQLite database or in a table of its own on a server (dropped at the
// end).
class Destination {
public:
    Destination(const Server& s, const QString& folder, const QString& columns)
        : m_server(s)
    {
        m_c.setDriverName(u8(s.driver));
        if (!s.server) {
            SampleProject::write(folder, 3); // the database, its table made again below
            m_db = QDir(folder).absoluteFilePath(u8("sample.sqlite"));
            m_c.setParamValue(u8("Database"), m_db);
            m_name = u8("CLIENTI");
        } else {
            m_settings = testsupport::serverSettings(u8(s.server));
            if (!m_settings)
                return;
            m_c.setParamValue(u8("Server"), m_settings->host);
            m_c.setParamValue(u8("Port"), QString::number(m_settings->port));
            m_c.setParamValue(u8("Database"), m_settings->database);
            m_c.setParamValue(u8("User_Name"), m_settings->user);
            m_c.setParamValue(u8("Password"), m_settings->password);
            m_name = u8("VAL_")
                + QString::number(QRandomGenerator::global()->bounded(1u << 30), 36).toUpper();
        }
        m_c.Open();
        m_quoted = plat::quoteIdentifier(m_c.DriverName(), m_name);
        if (!s.server)
            exec(u8("DROP TABLE CLIENTI"));
        exec(u8("CREATE TABLE ") + m_quoted + u8(" (") + columns + u8(")"));
        m_made = true;
    }
    ~Destination()
    {
        if (!m_made || !m_server.server)
            return;
        try {
            if (m_c.InTransaction())
                m_c.Rollback();
            exec(u8("DROP TABLE ") + m_quoted);
        } catch (const std::exception&) {
        }
    }
    QString quoted() const { return m_quoted; }
    bool available() const { return !m_server.server || m_settings.has_value(); }
    void exec(const QString& sql)
    {
        m_c.ExecSQL(sql);
        if (m_c.InTransaction())
            m_c.Commit();
    }
    // "ID|NOME|CITTA" a row in the order of ID, "<null>" for null; CITTA through cast when
    // given (a time as its text, a text with a colon read as a time).
    std::string rows(const QString& citta = u8("CITTA"))
    {
        QStringList out;
        const auto all = m_c.queryRows(
            u8("SELECT ID, NOME, ") + citta + u8(" FROM ") + m_quoted + u8(" ORDER BY ID"));
        if (m_c.InTransaction())
            m_c.Commit();
        for (const QVariantList& row : all) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.isNull()                     ? u8("<null>")
                        : v.typeId() == QMetaType::QTime ? v.toTime().toString(u8("HH:mm:ss.zzz"))
                        : v.typeId() == QMetaType::QDateTime
                        ? v.toDateTime().time().toString(u8("HH:mm:ss.zzz"))
                        : v.toString().contains(QLatin1Char(':'))
                            && QTime::fromString(v.toString(), Qt::ISODateWithMs).isValid()
                        ? QTime::fromString(v.toString(), Qt::ISODateWithMs)
                              .toString(u8("HH:mm:ss.zzz"))
                        : v.toString().trimmed());
            out << cells.join(u8("|"));
        }
        return out.join(u8("\n")).toStdString();
    }
    SampleProject::Destination project() const
    {
        SampleProject::Destination d;
        d.Kind = u8(m_server.caption);
        if (!m_server.server) {
            d.Params.insert(u8("Database"), m_db);
            d.PathDatabase = m_db;
        } else {
            d.Params.insert(u8("Server"), m_settings->host);
            d.Params.insert(u8("Port"), QString::number(m_settings->port));
            d.Params.insert(u8("Database"), m_settings->database);
            d.Params.insert(u8("User_Name"), m_settings->user);
            d.Params.insert(u8("Password"), m_settings->password);
            d.PathDatabase = m_settings->database;
        }
        d.Table = m_name;
        return d;
    }

private:
    Server m_server;
    std::optional<testsupport::ServerSettings> m_settings;
    plat::Connection m_c;
    QString m_db;
    QString m_name;
    QString m_quoted;
    bool m_made = false;
};

using Param = std::tuple<Server, bool>; // the database, the record loop (or the batch path)

std::string paramName(const ::testing::TestParamInfo<Param>& info)
{
    return std::string(std::get<0>(info.param).name)
        + (std::get<1>(info.param) ? "RecordLoop" : "Batch");
}

class ProgramValues : public ::testing::TestWithParam<Param> {
protected:
    const Server& server() const { return std::get<0>(GetParam()); }
    bool recordLoop() const { return std::get<1>(GetParam()); }
    // The destination of columns; nullptr (the test skipped or failed) without its server.
    Destination* destination(const QString& columns)
    {
        m_dest = std::make_unique<Destination>(server(), folder(), columns);
        return m_dest->available() ? m_dest.get() : nullptr;
    }
    QString folder() const { return m_folders.root() + u8("/sample"); }
    // The sample project into the destination, its origin holding csv; the rules after the
    // sample's own.
    QString project(const QByteArray& csv, QList<SampleProject::Destination::Rule> more = {})
    {
        SampleProject::Destination d = m_dest->project();
        d.MoreRules = std::move(more);
        // A start statement keeps the phase off the batch path.
        if (recordLoop())
            d.MoreRules.append({ kindNumber(RuleKind::StartQuery), u8(" "), u8(" "),
                ruleparams::QueryRuleParams {}.encode() });
        QString p = SampleProject::write(folder(), 3, d);
        replaceFile(origin(), csv);
        return p;
    }
    QString origin() const { return QDir(folder()).absoluteFilePath(u8("clienti.csv")); }
    // The program as a user runs it from a shell: the report on the standard output.
    Result runProject(const QString& p)
    {
        QFile::remove(QDir(folder()).absoluteFilePath(u8("process.txt")));
        return run({ u8("-n:") + p, u8("-a") }, Screen::None);
    }
    QString processed() const
    {
        return readFile(QDir(folder()).absoluteFilePath(u8("process.txt")));
    }
    void expectPath(const Result& r) const
    {
        EXPECT_EQ(r.out.contains(u8("Start BatchMove..")), !recordLoop()) << shown(r);
    }

    testsupport::ScopedFolders m_folders;
    std::unique_ptr<Destination> m_dest;
};

// Whole numbers keep every one of their 64 bits on the way in; one that no 64-bit integer
// holds, or that the column's own type does not hold (SQLite's integers are all of 64 bits),
// refuses its record with a line that names the record, the field and the value as the origin
// wrote it, and the run goes on to the end.
TEST_P(ProgramValues, IntegersKeepTheir64BitsAndOneOutOfRangeRefusesItsRecord)
{
    Destination* d = destination(u8("ID INTEGER NOT NULL PRIMARY KEY, NOME BIGINT, CITTA "
                                    "VARCHAR(40)"));
    if (!d)
        SKIP_OR_FAIL_WITHOUT(std::optional<int>(), server().server);
    const QString p = project("ID;NOME;CITTA\r\n"
                              "1;9007199254740993;Roma\r\n"
                              "2;-9223372036854775808;Pisa\r\n"
                              "3;9223372036854775807;Bari\r\n"
                              "4;9223372036854775808;Lecce\r\n"
                              "2147483648;7;Torino\r\n"
                              "6;-9223372036854775809;Roma\r\n");
    const Result r = runProject(p);
    ASSERT_TRUE(r.finished) << shown(r);
    expectPath(r);
    const bool sqlite = !server().server;
    EXPECT_EQ(d->rows(),
        std::string("1|9007199254740993|Roma\n2|-9223372036854775808|Pisa\n"
                    "3|9223372036854775807|Bari")
            + (sqlite ? "\n2147483648|7|Torino" : ""))
        << shown(r);
    EXPECT_EQ(r.exitCode, 3) << shown(r);
    EXPECT_EQ(linesWith(r, u8("[E51]Record [Org.Clienti].(4) 9223372036854775808 ")), 1)
        << shown(r);
    EXPECT_EQ(linesWith(r, u8("[E51]Record [Org.Clienti].(6) -9223372036854775809 ")), 1)
        << shown(r);
    EXPECT_EQ(linesWith(r, u8("[E51]Record [Org.Clienti].(5) 2147483648 Numero non valido: ID")),
        sqlite ? 0 : 1)
        << shown(r);
    EXPECT_EQ(linesWith(r, u8(": NOME")), 2) << shown(r);
    EXPECT_EQ(
        linesWith(r,
            sqlite ? u8("Clienti Elaborati:6 Importare n.4 Updating:0 deleting:0 discarded:2")
                   : u8("Clienti Elaborati:6 Importare n.3 Updating:0 deleting:0 discarded:3")),
        1)
        << shown(r);
}

// A text longer than its column is cut and stored, with its line; a run that cut values ended,
// but with errors: the exit status 3, and in the run list's report "errors" with the number
// of records whose values were cut.
TEST_P(ProgramValues, ACutTextIsStoredToldAndTheRunEndsWithErrors)
{
    Destination* d = destination(u8("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(4), CITTA "
                                    "VARCHAR(40)"));
    if (!d)
        SKIP_OR_FAIL_WITHOUT(std::optional<int>(), server().server);
    const QString p = project("ID;NOME;CITTA\r\n"
                              "1;Anna;Roma\r\n"
                              "2;Carlotta;Pisa\r\n"
                              "3;Carla;Bari\r\n");
    const QString list = m_folders.root() + u8("/notte.ICF");
    replaceFile(list, (p + u8("\n")).toUtf8());
    for (const bool runList : { false, true }) {
        SCOPED_TRACE(runList ? "run list" : "-a");
        const Result r = runList ? run({ u8("-n:") + list }, Screen::None) : runProject(p);
        ASSERT_TRUE(r.finished) << shown(r);
        expectPath(r);
        EXPECT_EQ(d->rows(), "1|Anna|Roma\n2|Carl|Pisa\n3|Carl|Bari") << shown(r);
        EXPECT_EQ(r.exitCode, 3) << shown(r);
        EXPECT_EQ(linesWith(r, u8("[E54]Record [Org.Clienti].(2) NOME: Carlotta ")), 1) << shown(r);
        EXPECT_EQ(linesWith(r, u8("[E54]Record [Org.Clienti].(3) NOME: Carla ")), 1) << shown(r);
        EXPECT_EQ(linesWith(r,
                      u8("Clienti Elaborati:3 Importare n.3 Updating:0 deleting:0 "
                         "discarded:0")),
            1)
            << shown(r);
        EXPECT_EQ(linesWith(r, u8("Esecuzione terminata con errori: ")), 1) << shown(r);
        if (runList) {
            const QString report = processed();
            EXPECT_TRUE(report.contains(p + u8(" errors "))) << report.toStdString();
            EXPECT_TRUE(
                report.contains(u8("2 record con testi troncati alla dimensione del campo")))
                << report.toStdString();
        }
    }
}

// A number or a date written into a text column shorter than its text is cut as a text is:
// stored cut, told with its line, and the run ends with errors.
TEST_P(ProgramValues, ACutNumberOrDateIsToldAsACutText)
{
    struct Case {
        const char* name;
        const char* values[3]; // NOME of records 1 to 3; 2 and 3 do not fit
        const char* stored; // the rows read back; nullptr: only their length is looked at
    };
    const Case cases[] = {
        { "Integer", { "12", "12345", "-123456" }, "1|12|Roma\n2|1234|Pisa\n3|-123|Bari" },
        { "Date", { "2024-05-17", "2024-05-18", "2024-05-19" }, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Destination* d = destination(
            u8("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(4), CITTA VARCHAR(40)"));
        if (!d)
            SKIP_OR_FAIL_WITHOUT(std::optional<int>(), server().server);
        const bool date = !c.stored;
        // A date of ten characters does not fit either: every record is cut.
        const QString p = project(QByteArray("ID;NOME;CITTA\r\n1;") + c.values[0] + ";Roma\r\n2;"
            + c.values[1] + ";Pisa\r\n3;" + c.values[2] + ";Bari\r\n");
        const Result r = runProject(p);
        ASSERT_TRUE(r.finished) << shown(r);
        expectPath(r);
        EXPECT_EQ(r.exitCode, 3) << shown(r);
        const std::string rows = d->rows();
        if (c.stored) {
            EXPECT_EQ(rows, c.stored) << shown(r);
        } else {
            const QStringList all = QString::fromStdString(rows).split(QLatin1Char('\n'));
            ASSERT_EQ(all.size(), 3) << rows << shown(r);
            for (const QString& row : all)
                EXPECT_EQ(row.section(QLatin1Char('|'), 1, 1).size(), 4) << rows << shown(r);
        }
        for (int rec = date ? 1 : 2; rec <= 3; ++rec)
            EXPECT_EQ(
                linesWith(
                    r, u8("[E54]Record [Org.Clienti].(") + QString::number(rec) + u8(") NOME: ")),
                1)
                << rec << shown(r);
        EXPECT_EQ(linesWith(r, u8("[E54]")), date ? 3 : 2) << shown(r);
        EXPECT_EQ(linesWith(r, u8("Esecuzione terminata con errori: ")), 1) << shown(r);
    }
}

// An empty value is NULL on every database, into a text column and into a number column
// alike: a column that takes NULL keeps it, and a NOT NULL column refuses the record on each
// database alike, the run fails, and the destination's emptying is rolled back with a line
// that says so (the row it held is there again).
TEST_P(ProgramValues, AnEmptyValueIsNullAndANotNullColumnFailsTheRunAlike)
{
    struct Case {
        const char* name;
        const char* type; // of NOME
        const char* held; // NOME of the row the table holds before the run
        const char* filled[2]; // NOME of records 1 and 3 as read back
    };
    const Case cases[] = {
        { "Text", "VARCHAR(40)", "'Zeno'", { "Anna", "Carla" } },
        { "Integer", "INTEGER", "7", { "11", "13" } },
    };
    for (const Case& c : cases) {
        for (const bool notNull : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (notNull ? " NOT NULL" : " NULL"));
            Destination* d = destination(u8("ID INTEGER NOT NULL PRIMARY KEY, NOME ") + u8(c.type)
                + (notNull ? u8(" NOT NULL") : QString()) + u8(", CITTA VARCHAR(40)"));
            if (!d)
                SKIP_OR_FAIL_WITHOUT(std::optional<int>(), server().server);
            const QString p = project(QByteArray("ID;NOME;CITTA\r\n1;") + c.filled[0]
                + ";Roma\r\n2;;Pisa\r\n3;" + c.filled[1] + ";Bari\r\n");
            d->exec(u8("INSERT INTO ") + d->quoted() + u8(" VALUES (99, ") + u8(c.held)
                + u8(", 'Bari')"));
            const Result r = runProject(p);
            ASSERT_TRUE(r.finished) << shown(r);
            expectPath(r);
            const QString held = u8(c.held).remove(QLatin1Char('\''));
            if (notNull) {
                EXPECT_EQ(r.exitCode, 1) << shown(r);
                EXPECT_EQ(d->rows(), "99|" + held.toStdString() + "|Bari") << shown(r);
                EXPECT_EQ(linesWith(r, u8("Svuotamento della tabella destinazione annullato")), 1)
                    << shown(r);
            } else {
                EXPECT_EQ(r.exitCode, 0) << shown(r);
                EXPECT_EQ(d->rows(),
                    std::string("1|") + c.filled[0] + "|Roma\n2|<null>|Pisa\n3|" + c.filled[1]
                        + "|Bari")
                    << shown(r);
            }
        }
    }
}

// Times as the origin writes them (its time format) and in ISO 8601 go into a TIME column.
TEST_P(ProgramValues, TimesAreReadByTheOriginsFormatAndIso8601)
{
    Destination* d
        = destination(u8("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CITTA TIME"));
    if (!d)
        SKIP_OR_FAIL_WITHOUT(std::optional<int>(), server().server);
    const QString p = project("ID;NOME;CITTA\r\n"
                              "1;Anna;14:30\r\n"
                              "2;Bruno;14:30:15\r\n"
                              "3;Carla;T14:30:15\r\n"
                              "4;Dario;14:30:15.250\r\n"
                              "5;Elena;14:30:15Z\r\n"
                              "6;Fabio;25:61\r\n");
    const Result r = runProject(p);
    ASSERT_TRUE(r.finished) << shown(r);
    expectPath(r);
    EXPECT_EQ(r.exitCode, 3) << shown(r);
    // MariaDB's TIME keeps whole seconds unless told otherwise.
    const char* fraction = server().driver == std::string("MySQL") ? "000" : "250";
    EXPECT_EQ(d->rows(),
        std::string("1|Anna|14:30:00.000\n2|Bruno|14:30:15.000\n3|Carla|14:30:15.000\n"
                    "4|Dario|14:30:15.")
            + fraction + "\n5|Elena|14:30:15.000")
        << shown(r);
    EXPECT_EQ(linesWith(r, u8("[E50]Record [Org.Clienti].(6) 25:61 ")), 1) << shown(r);
}

// Every line of a delimited file is accounted for: a line of separators alone (among blanks
// and tabs) is a record of empty values (the accept rule turns it away here), a line of
// blanks or tabs alone holds no record; each kind is counted in a line of its own code with its
// first line.
TEST_P(ProgramValues, BlankLinesAndLinesOfSeparatorsAreCountedApart)
{
    Destination* d = destination(u8("ID INTEGER, NOME VARCHAR(40), CITTA VARCHAR(40)"));
    if (!d)
        SKIP_OR_FAIL_WITHOUT(std::optional<int>(), server().server);
    const QString p = project("ID;NOME;CITTA\r\n"
                              "1;Anna;Roma\r\n"
                              ";;\r\n"
                              "   \r\n"
                              "2;Bruno;Pisa\r\n"
                              ";;\r\n"
                              "\t\t\r\n"
                              "3;Carla;Bari\r\n");
    const Result r = runProject(p);
    ASSERT_TRUE(r.finished) << shown(r);
    expectPath(r);
    EXPECT_EQ(r.exitCode, 0) << shown(r);
    EXPECT_EQ(d->rows(), "1|Anna|Roma\n2|Bruno|Pisa\n3|Carla|Bari") << shown(r);
    EXPECT_EQ(linesWith(r, u8("[E75] ")), 1) << shown(r);
    EXPECT_EQ(linesWith(r, u8(": 2 righe vuote non caricate (la prima: riga 4)")), 1) << shown(r);
    EXPECT_EQ(linesWith(r, u8("[E76] ")), 1) << shown(r);
    EXPECT_EQ(linesWith(r,
                  u8(": 2 righe di soli separatori caricate come record vuoti (la prima: riga 3)")),
        1)
        << shown(r);
    // The separators' lines are records among the others; with the blank lines, the seven
    // lines after the header.
    EXPECT_EQ(
        linesWith(r, u8("Clienti Elaborati:5 Importare n.3 Updating:0 deleting:0 discarded:2")), 1)
        << shown(r);
}

// Every line of the origin is accounted for, in the measured cases one by one and all
// together: the header, then each line stored (cut or not), refused with its line, turned
// away by the phase's own rule, or blank; the run's counts and lines add up to the file's
// lines and the rows read back are the ones it says it imported.
TEST_P(ProgramValues, EveryLineOfTheOriginIsAccountedFor)
{
    struct Case {
        const char* name;
        const char* columns;
        const char* csv; // after the header
        int stored, refused, cut, dropped, blank, separators;
    };
    const Case cases[] = {
        { "Integers", "ID INTEGER NOT NULL PRIMARY KEY, NOME BIGINT, CITTA VARCHAR(40)",
            "1;9007199254740993;Roma\r\n2;-9223372036854775808;Pisa\r\n"
            "3;9223372036854775808;Bari\r\n4;5;\r\n",
            2, 1, 0, 1, 0, 0 },
        { "Times", "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CITTA TIME",
            "1;Anna;10:00:00\r\n2;Bruno;23:59:59\r\n3;Carla;n/a\r\n4;Dario;\r\n", 2, 1, 0, 1, 0,
            0 },
        { "CutTexts", "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(4), CITTA VARCHAR(40)",
            "1;Anna;Roma\r\n2;Carlotta;Pisa\r\n3;Bruno;\r\n", 2, 0, 1, 1, 0, 0 },
        { "BlankLines", "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CITTA VARCHAR(40)",
            "1;Anna;Roma\r\n;;\r\n   \r\n2;Bruno;Pisa\r\n\t\t\r\n", 2, 0, 0, 1, 2, 1 },
        { "AllTogether", "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(4), CITTA VARCHAR(40)",
            "1;Anna;Roma\r\n2;Carlotta;Pisa\r\nabc;Bea;Bari\r\n\r\n;;\r\n5;Ugo;\r\n"
            "6;Gina;Lecce\r\n",
            3, 1, 1, 2, 1, 1 },
    };
    const QRegularExpression summary(
        u8("Clienti Elaborati:(\\d+) Importare n\\.(\\d+) Updating:0 deleting:0 discarded:(\\d+)"));
    const QRegularExpression blanks(u8("\\[E75\\].*: (\\d+) righe vuote"));
    const QRegularExpression separators(u8("\\[E76\\].*: (\\d+) righe di soli separatori"));
    const auto number = [](const QRegularExpression& re, const QString& text, int group) {
        const QRegularExpressionMatch m = re.match(text);
        return m.hasMatch() ? m.captured(group).toInt() : 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Destination* d = destination(u8(c.columns));
        if (!d)
            SKIP_OR_FAIL_WITHOUT(std::optional<int>(), server().server);
        const QByteArray csv = QByteArray("ID;NOME;CITTA\r\n") + c.csv;
        const QString p = project(csv);
        const Result r = runProject(p);
        ASSERT_TRUE(r.finished) << shown(r);
        expectPath(r);
        const QRegularExpressionMatch m = summary.match(r.out);
        ASSERT_TRUE(m.hasMatch()) << shown(r);
        const int read = m.captured(1).toInt(), imported = m.captured(2).toInt(),
                  discarded = m.captured(3).toInt();
        const int refused = linesWith(r, u8("[E50]")) + linesWith(r, u8("[E51]"));
        const int cut = linesWith(r, u8("[E54]"));
        const int blank = number(blanks, r.out, 1);
        const int separatorLines = number(separators, r.out, 1);
        const int rows = d->rows().empty()
            ? 0
            : int(QString::fromStdString(d->rows()).count(QLatin1Char('\n'))) + 1;
        // What the case holds, as the run tells it.
        EXPECT_EQ(rows, c.stored) << shown(r);
        EXPECT_EQ(refused, c.refused) << shown(r);
        EXPECT_EQ(cut, c.cut) << shown(r);
        EXPECT_EQ(blank, c.blank) << shown(r);
        EXPECT_EQ(separatorLines, c.separators) << shown(r);
        EXPECT_EQ(r.exitCode, c.refused + c.cut > 0 ? 3 : 0) << shown(r);
        // The identity: the file's lines are the header, the records read and the blank
        // lines; a record read is imported or discarded; a discarded one is refused with its
        // line or turned away by the rule (a line of separators alone among them); what was
        // imported is in the table, the cut values among it.
        EXPECT_EQ(int(csv.count("\r\n")), 1 + read + blank) << shown(r);
        EXPECT_EQ(read, imported + discarded) << shown(r);
        EXPECT_EQ(imported, rows) << shown(r);
        EXPECT_EQ(discarded, refused + c.dropped) << shown(r);
        EXPECT_LE(separatorLines, c.dropped) << shown(r);
        EXPECT_LE(cut, imported) << shown(r);
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, ProgramValues,
    ::testing::Combine(::testing::ValuesIn(kServers), ::testing::Bool()), paramName);

// HOME for the test's length: the move rule's folder is under the user's documents.
struct ScopedHome {
    QByteArray saved = qgetenv("HOME");
    explicit ScopedHome(const QString& home) { qputenv("HOME", home.toUtf8()); }
    ~ScopedHome() { qputenv("HOME", saved); }
};

struct OriginCase {
    const char* name;
    int kind; // 49 delete, 50 rename to .III, 51 move to the documents folder
    const char* csv;
    bool kept; // the origin stays where it is
    int exitCode;
    int rows;
};

void PrintTo(const OriginCase& c, std::ostream* os)
{
    *os << c.name;
}

// The sample's accept rule discards the customer without a city: the rule's own choice.
const OriginCase kOrigins[] = {
    { "DeleteAfterARefusedValue", kindNumber(RuleKind::DeleteOriginFile),
        "ID;NOME;CITTA\r\n1;Anna;Roma\r\nabc;Bruno;Pisa\r\n", true, 3, 1 },
    { "RenameAfterACutValue", kindNumber(RuleKind::ChangeOriginExtension),
        "ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;Carlotta;Pisa\r\n", true, 3, 2 },
    { "MoveAfterARefusedValue", kindNumber(RuleKind::MoveOriginFile),
        "ID;NOME;CITTA\r\n1;Anna;Roma\r\nabc;Bruno;Pisa\r\n", true, 3, 1 },
    { "DeleteAfterTheRulesDiscard", kindNumber(RuleKind::DeleteOriginFile),
        "ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;Bruno;\r\n", false, 0, 1 },
    { "RenameAfterTheRulesDiscard", kindNumber(RuleKind::ChangeOriginExtension),
        "ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;Bruno;\r\n", false, 0, 1 },
    { "MoveAfterTheRulesDiscard", kindNumber(RuleKind::MoveOriginFile),
        "ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;Bruno;\r\n", false, 0, 1 },
};

class ProgramOriginFile : public ::testing::TestWithParam<OriginCase> { };

// A run that refused or cut a value leaves its origin file where it is, whichever closing
// rule the phase has, and says why; a record the phase's own rule discards does not keep it.
// On both paths.
TEST_P(ProgramOriginFile, StaysAfterARefusedOrCutValueOnly)
{
    const OriginCase& c = GetParam();
    for (const bool recordLoop : { false, true }) {
        SCOPED_TRACE(recordLoop ? "record loop" : "batch path");
        testsupport::ScopedFolders folders;
        const ScopedHome home(folders.user());
        const QString folder = folders.root() + u8("/sample");
        SampleProject::write(folder, 3); // the database with its table
        SampleProject::Destination dest;
        const QString db = QDir(folder).absoluteFilePath(u8("sample.sqlite"));
        dest.Params.insert(u8("Database"), db);
        dest.PathDatabase = db;
        dest.Table = u8("CLIENTI");
        if (recordLoop)
            dest.MoreRules << SampleProject::Destination::Rule { kindNumber(RuleKind::StartQuery),
                u8(" "), u8(" "), ruleparams::QueryRuleParams {}.encode() };
        dest.MoreRules << SampleProject::Destination::Rule { c.kind, u8(" "), u8(" "), u8(" ") };
        const QString p = SampleProject::write(folder, 3, dest);
        {
            // A column too narrow for the cut case.
            plat::Connection conn;
            conn.setDriverName(u8("SQLite"));
            conn.setParamValue(u8("Database"), db);
            conn.Open();
            conn.ExecSQL(u8("DROP TABLE CLIENTI"));
            conn.ExecSQL(u8("CREATE TABLE CLIENTI (ID INTEGER NOT NULL PRIMARY KEY, NOME "
                            "VARCHAR(4), CITTA VARCHAR(40))"));
            if (conn.InTransaction())
                conn.Commit();
            conn.Close();
        }
        const QString origin = QDir(folder).absoluteFilePath(u8("clienti.csv"));
        replaceFile(origin, c.csv);
        const Result r = run({ u8("-n:") + p, u8("-a") }, Screen::None);
        ASSERT_TRUE(r.finished) << shown(r);
        EXPECT_EQ(r.out.contains(u8("Start BatchMove..")), !recordLoop) << shown(r);
        EXPECT_EQ(r.exitCode, c.exitCode) << shown(r);
        EXPECT_EQ(SampleProject::destinationRows(folder), c.rows) << shown(r);
        EXPECT_EQ(QFileInfo::exists(origin), c.kept) << shown(r);
        const bool renamed = QFileInfo::exists(QDir(folder).absoluteFilePath(u8("clienti.III")));
        const bool moved
            = QFileInfo::exists(plat::joinPath(plat::Folders::movedFilesDir(), u8("clienti.csv")));
        EXPECT_EQ(renamed, !c.kept && c.kind == kindNumber(RuleKind::ChangeOriginExtension))
            << shown(r);
        EXPECT_EQ(moved, !c.kept && c.kind == kindNumber(RuleKind::MoveOriginFile)) << shown(r);
        EXPECT_EQ(linesWith(r, u8("[Clienti] Il file di origine ") + origin + u8(" resta dov'è")),
            c.kept ? 1 : 0)
            << shown(r);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramOriginFile, ::testing::ValuesIn(kOrigins),
    [](const auto& info) { return std::string(info.param.name); });

// A delimited origin whose separator is a tab: the program reads its records by the tab, and
// the project, opened and saved again, keeps it.
TEST(ProgramTabs, ATabSeparatedOriginIsReadByItsTabAndASavedProjectKeepsIt)
{
    for (const bool recordLoop : { false, true }) {
        SCOPED_TRACE(recordLoop ? "record loop" : "batch path");
        testsupport::ScopedFolders folders;
        const QString folder = folders.root() + u8("/sample");
        SampleProject::write(folder, 3); // the database with its table
        SampleProject::Destination dest;
        const QString db = QDir(folder).absoluteFilePath(u8("sample.sqlite"));
        dest.Params.insert(u8("Database"), db);
        dest.PathDatabase = db;
        dest.OriginSeparator = u8("\t");
        if (recordLoop)
            dest.MoreRules << SampleProject::Destination::Rule { kindNumber(RuleKind::StartQuery),
                u8(" "), u8(" "), ruleparams::QueryRuleParams {}.encode() };
        const QString p = SampleProject::write(folder, 3, dest);
        const QString origin = QDir(folder).absoluteFilePath(u8("clienti.csv"));
        ASSERT_EQ(readFile(origin),
            u8("ID\tNOME\tCITTA\r\n1\tBruno\tPisa\r\n2\tCarla\tBari\r\n3\tDario\tTorino\r\n"));
        // A line of tabs alone is a record of empty values in this file (the accept rule
        // turns it away); a line of blanks holds none.
        replaceFile(origin,
            "ID\tNOME\tCITTA\r\n1\tBruno\tPisa\r\n\t\t\r\n   \r\n2\tCarla\tBari\r\n"
            "3\tDario\tTorino\r\n");
        const auto rows = [&db] {
            plat::Connection c;
            c.setDriverName(u8("SQLite"));
            c.setParamValue(u8("Database"), db);
            c.Open();
            QStringList out;
            for (const QVariantList& r :
                c.queryRows(u8("SELECT ID, NOME, CITTA FROM CLIENTI ORDER BY ID")))
                out << r.value(0).toString() + u8("|") + r.value(1).toString() + u8("|")
                        + r.value(2).toString();
            return out.join(u8("\n")).toStdString();
        };
        for (const bool reopened : { false, true }) {
            SCOPED_TRACE(reopened ? "opened and saved again" : "as written");
            if (reopened) {
                plat::ScopedScriptedUi ui;
                ImportHost host;
                host.manager().Open(p, QString());
                EXPECT_EQ(host.origin().CSVSeparator, u8("\t"));
                ASSERT_TRUE(host.manager().Save(false, true));
            }
            const Result r = run({ u8("-n:") + p, u8("-a") }, Screen::None);
            ASSERT_TRUE(r.finished) << shown(r);
            EXPECT_EQ(r.out.contains(u8("Start BatchMove..")), !recordLoop) << shown(r);
            EXPECT_EQ(r.exitCode, 0) << shown(r);
            EXPECT_EQ(rows(), "1|Bruno|Pisa\n2|Carla|Bari\n3|Dario|Torino") << shown(r);
            EXPECT_EQ(linesWith(r,
                          u8("Clienti Elaborati:4 Importare n.3 Updating:0 deleting:0 "
                             "discarded:1")),
                1)
                << shown(r);
            EXPECT_EQ(linesWith(r, u8(": 1 righe vuote non caricate (la prima: riga 4)")), 1)
                << shown(r);
            EXPECT_EQ(linesWith(r,
                          u8(": 1 righe di soli separatori caricate come record vuoti (la "
                             "prima: riga 3)")),
                1)
                << shown(r);
        }
    }
}

} // namespace

} // namespace programvaluestest
