// The inspector's constraint texts on SQLite and each test server: one foreign key for each
// action a key can take on delete and on update, and a CHECK. The text of each names its
// actions and its condition; on the servers the texts are replayed (the child table made
// again bare, each constraint added from its text alone) and the catalogue gives back the
// same keys with the same rules, and the check refuses the same row.

#include "dbobjects/ServerEndpoint.h"
#include "dbobjects/core/CatalogueReader.h"
#include "dbobjects/core/TImportInfo.h"

namespace constrainttextstest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

struct KeyCase {
    const char* column;
    const char* onDelete; // as written, empty: none
    const char* onUpdate;
    const char* expected; // the clause's tail, upper case
};

// MariaDB's InnoDB refuses SET DEFAULT: its case has no SET DEFAULT there.
const KeyCase kKeys[] = {
    { "P1", "CASCADE", "", " ON DELETE CASCADE" },
    { "P2", "SET NULL", "CASCADE", " ON DELETE SET NULL ON UPDATE CASCADE" },
    { "P3", "RESTRICT", "SET NULL", " ON DELETE RESTRICT ON UPDATE SET NULL" },
    { "P4", "NO ACTION", "RESTRICT", " ON UPDATE RESTRICT" },
    { "P5", "SET DEFAULT", "SET DEFAULT", " ON DELETE SET DEFAULT ON UPDATE SET DEFAULT" },
};

class ConstraintTexts : public OnServer {
protected:
    void SetUp() override
    {
        OnServer::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ep.imp.SetImportInfo(&info);
        parent = uniqueName("c105par");
        child = uniqueName("c105chi");
        check = plat::foldIdentifierCase(syntax, uniqueName("c105chk"));
        fresh(q("DROP TABLE ") + child);
        fresh(q("DROP TABLE ") + parent);
        conn().ExecSQL(q("CREATE TABLE ") + parent + q(" (ID INTEGER NOT NULL PRIMARY KEY)"));
        conn().ExecSQL(q("CREATE TABLE ") + child + columns() + q(")"));
        // SQLite adds no constraint to a table: its keys are made with it.
        if (is("SQLite")) {
            quietly(q("DROP TABLE ") + child);
            QStringList defs;
            for (const KeyCase& k : kKeys)
                defs << q("CONSTRAINT ") + name(k) + u' ' + definition(k);
            defs << q("CONSTRAINT ") + check + q(" CHECK (QTA > 0)");
            conn().ExecSQL(
                q("CREATE TABLE ") + child + columns() + q(", ") + defs.join(q(", ")) + q(")"));
        } else {
            addConstraints();
        }
        if (conn().InTransaction())
            conn().Commit();
    }
    bool mariaDefault(const KeyCase& k) const
    {
        return is("MariaDB") && qstrcmp(k.column, "P5") == 0;
    }
    QString columns() const
    {
        return q(" (ID INTEGER NOT NULL PRIMARY KEY, P1 INTEGER, P2 INTEGER, P3 INTEGER, "
                 "P4 INTEGER, P5 INTEGER DEFAULT 0, QTA INTEGER");
    }
    // The key's name as the catalogue holds it.
    QString name(const KeyCase& k) const
    {
        return plat::foldIdentifierCase(syntax, child + u'_' + QString::fromLatin1(k.column));
    }
    QString definition(const KeyCase& k) const
    {
        QString d = q("FOREIGN KEY (") + QString::fromLatin1(k.column) + q(") REFERENCES ") + parent
            + q(" (ID)");
        if (mariaDefault(k))
            return d;
        // Firebird has no word RESTRICT: its NO ACTION is that rule.
        const auto rule = [this](const char* r) {
            return is("Firebird") && qstrcmp(r, "RESTRICT") == 0 ? q("NO ACTION") : q(r);
        };
        if (*k.onDelete)
            d += q(" ON DELETE ") + rule(k.onDelete);
        if (*k.onUpdate)
            d += q(" ON UPDATE ") + rule(k.onUpdate);
        return d;
    }
    QString expectedClause(const KeyCase& k) const
    {
        QString tail = QString::fromLatin1(k.expected);
        // MariaDB and Firebird act alike on RESTRICT and NO ACTION and say RESTRICT for both:
        // the text states neither.
        if (is("MariaDB") || is("Firebird"))
            tail.remove(q(" ON DELETE RESTRICT")).remove(q(" ON UPDATE RESTRICT"));
        if (mariaDefault(k))
            tail.clear();
        return q("FOREIGN KEY (") + QString::fromLatin1(k.column) + q(") REFERENCES ")
            + parent.toUpper() + q("(ID)") + tail;
    }
    void addConstraints()
    {
        for (const KeyCase& k : kKeys)
            conn().ExecSQL(
                q("ALTER TABLE ") + child + q(" ADD CONSTRAINT ") + name(k) + u' ' + definition(k));
        conn().ExecSQL(
            q("ALTER TABLE ") + child + q(" ADD CONSTRAINT ") + check + q(" CHECK (QTA > 0)"));
    }
    // The keys as the catalogue holds them: name, columns, rules.
    QStringList keyRows()
    {
        QStringList out;
        for (const catalogue::ForeignKey& fk : catalogue::foreignKeys(conn(), child))
            out << (fk.name + u'|' + fk.fields.join(u',') + u'|' + fk.refTable + u'|'
                + fk.deleteRule + u'|' + fk.updateRule)
                       .toUpper();
        return out;
    }

    TImportInfo info;
    QString parent, child, check;
};

TEST_P(ConstraintTexts, EveryKeyActionAndTheCheckConditionAreInTheTexts)
{
    QStringList clauses, names;
    ASSERT_TRUE(info.GetConstraints(child, clauses, false, true, &names));
    ASSERT_EQ(clauses.size(), 5);
    for (const KeyCase& k : kKeys) {
        QString found;
        for (const QString& c : clauses)
            if (c.toUpper().contains(q("KEY (") + QString::fromLatin1(k.column) + u')'))
                found = c.toUpper();
        EXPECT_TRUE(found.endsWith(expectedClause(k))) << k.column << ": " << found.toStdString();
        if (!is("SQLite")) {
            // The hint of the constraint's node says the same.
            EXPECT_EQ(info.GetConstraint(child, name(k)).toUpper().toStdString(),
                expectedClause(k).toStdString());
        }
    }
    if (is("SQLite"))
        return;
    const QString checkText = info.GetConstraint(child, check).simplified().toUpper();
    EXPECT_TRUE(checkText.startsWith(q("CHECK"))) << checkText.toStdString();
    EXPECT_TRUE(QString(checkText).remove(u'(').remove(u')').remove(u'`').contains(q("QTA > 0")))
        << checkText.toStdString();

    // Replayed from the texts alone into the child made again without them.
    const QStringList before = keyRows();
    const QString checkBefore = info.GetConstraint(child, check).simplified().toUpper();
    std::vector<std::pair<QString, QString>> texts;
    for (const KeyCase& k : kKeys)
        texts.emplace_back(name(k), info.GetConstraint(child, name(k)));
    texts.emplace_back(check, info.GetConstraint(child, check));
    conn().ExecSQL(q("DROP TABLE ") + child);
    conn().ExecSQL(q("CREATE TABLE ") + child + columns() + q(")"));
    for (const auto& [n, text] : texts)
        conn().ExecSQL(q("ALTER TABLE ") + child + q(" ADD CONSTRAINT ") + n + u' ' + text);
    if (conn().InTransaction())
        conn().Commit();
    EXPECT_EQ(keyRows(), before);
    EXPECT_EQ(info.GetConstraint(child, check).simplified().toUpper(), checkBefore);
    EXPECT_THROW(
        conn().ExecSQL(q("INSERT INTO ") + child + q(" (ID, QTA) VALUES (1, 0)")), plat::Error);
}

INSTANTIATE_TEST_SUITE_P(Servers, ConstraintTexts, ::testing::ValuesIn(kDbServers), serverName);

} // namespace

} // namespace constrainttextstest
