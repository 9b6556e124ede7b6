// The edit lock of a project: lock and unlock through TPassLockCore as a table of cases
// (password and confirmation, the state before, the verifier stored), what reaches the file,
// and the version update of an old project, which rewrites every phase with its window.

#include "ProjectTestSupport.h"
#include "platform/db/Field.h"
#include "project/core/TPassLockCore.h"
#include "project/core/UpdateProgress.h"

namespace projectlocktest {

namespace {

// Drives TPassLockCore against a project saved on disk. saveOnePhase writes a one-phase file,
// setLock puts the project record into a chosen state, and Confirm then acts on that state: an
// unlocked project is locked, a locked one unlocked. Results are read twice, from the live manager
// and, through lockedInFile, from the saved file opened by a second manager. The last test uses
// the same file to run the version update with a recorder in place of its window.
class ProjectLock : public ProjectFixture {
protected:
    // Leaves the manager with one phase, one rule and a file name. The name matters: without one,
    // locking has to ask the user for a file first.
    QString saveOnePhase()
    {
        EXPECT_TRUE(pm.NewImport(qs("Clienti")));
        org.folder("CSV,TXT", csvDir, qs("CLIENTI.CSV"));
        dest.sqlite(dbFile, qs("ANAG"));
        pm.AddRegola(qs("ID"), qs("ID"), QString(), false);
        const QString file = dir.filePath(qs("lock.tsp"));
        pm.SetProjectFileName(file);
        EXPECT_TRUE(pm.Save());
        return file;
    }
    // The record's lock fields as the locking left them.
    void setLock(bool lock, const QVariant& verifier)
    {
        // Changes only the record in memory; a save must follow before the file shows it. Writing
        // the fields directly also allows states that locking does not produce, such as locked
        // with no verifier.
        pm.tblProject->Edit();
        pm.tblProject->FieldByName(qs("Lock"))->setAsBoolean(lock);
        pm.tblProject->FieldByName(qs("password"))->setAsVariant(verifier);
        pm.tblProject->Post();
    }
    // A null field reads as an empty text, so it compares equal to the toString() of the invalid
    // QVariant used for "no verifier".
    QString verifier() const
    {
        const plat::Field* f = pm.tblProject->FieldByName(qs("password"));
        return f->IsNull() ? QString() : f->AsString();
    }
    // A separate manager opens the file, so a lock that changed only the live record would be
    // noticed.
    static bool lockedInFile(const QString& file)
    {
        SecondProject reader;
        reader.m.Open(file);
        return reader.m.IsProjectLocked();
    }
};

TEST_F(ProjectLock, LockAndUnlockCases)
{
    using R = TPassLockCore::Result;
    // Computed once and shared by the cases: the verifier is salted, so a second call for the same
    // password gives another text.
    const QString segreta = TPassLockCore::Verifier(qs("segreta"));
    struct Case {
        const char* name;
        bool lockedBefore;
        QVariant stored; // the verifier the record holds before
        const char* password;
        const char* confirmation;
        R result;
        bool lockedAfter;
    };
    // When unlocking, the empty password gives WrongPassword and not EmptyPassword, so a missing
    // verifier cannot be matched by typing nothing. A stored text equal to the typed password is
    // refused as well, because only a verifier can match.
    const Case cases[] = {
        { "lock", false, QVariant(), "segreta", "segreta", R::Done, true },
        { "lock, confirmation differs", false, QVariant(), "segreta", "segreto", R::Mismatch,
            false },
        { "lock with an empty password", false, QVariant(), "", "", R::EmptyPassword, false },
        { "unlock", true, segreta, "segreta", "segreta", R::Done, false },
        { "unlock, wrong password", true, segreta, "altra", "altra", R::WrongPassword, true },
        { "unlock, confirmation differs", true, segreta, "segreta", "segret", R::Mismatch, true },
        { "unlock without a verifier", true, QVariant(), "qualsiasi", "qualsiasi", R::WrongPassword,
            true },
        { "unlock without a verifier, empty", true, QVariant(), "", "", R::WrongPassword, true },
        { "unlock, the password kept in clear", true, qs("segreta"), "segreta", "segreta",
            R::WrongPassword, true },
    };
    const QString file = saveOnePhase();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLock(c.lockedBefore, c.stored);
        // The plain Save() is refused while the record is locked, so the cases that start locked
        // need this form to bring their state to the file.
        ASSERT_TRUE(pm.Save(false, true));
        TPassLockCore lock(pm);
        // The caption names what Confirm will do next, not the present state.
        EXPECT_EQ(lock.ButtonCaption(), c.lockedBefore ? qs("UnLock") : qs("Lock"));
        EXPECT_EQ(lock.Confirm(qs(c.password), qs(c.confirmation)), c.result);
        EXPECT_EQ(lock.Locked(), c.lockedAfter);
        EXPECT_EQ(lockedInFile(file), c.lockedAfter);
        // A refused attempt must have a message to show and must leave the stored verifier exactly
        // as it was.
        if (c.result != R::Done) {
            EXPECT_FALSE(TPassLockCore::MessageText(c.result).isEmpty());
            EXPECT_EQ(verifier(), c.stored.toString());
            continue;
        }
        if (c.lockedAfter) {
            // Kept one-way, salted, within the field.
            EXPECT_NE(verifier(), qs(c.password));
            EXPECT_LE(verifier().size(), TPassLockCore::MaxVerifierLength);
            EXPECT_TRUE(TPassLockCore::Matches(qs(c.password), verifier()));
            EXPECT_FALSE(TPassLockCore::Matches(qs("segreto"), verifier()));
            // The salt makes two verifiers of one password differ, so passwords are checked with
            // Matches and never by comparing verifiers.
            EXPECT_NE(TPassLockCore::Verifier(qs(c.password)), verifier());
        } else {
            // Unlocking clears the verifier along with the flag.
            EXPECT_TRUE(verifier().isEmpty());
        }
    }
    EXPECT_EQ(TPassLockCore::MessageText(R::Mismatch), qs("Conferma password errata"));
}

TEST_F(ProjectLock, ALockedProjectIsSavedOnlyByTheLockItself)
{
    const QString file = saveOnePhase();
    TPassLockCore lock(pm);
    ASSERT_EQ(lock.Confirm(qs("k"), qs("k")), TPassLockCore::Result::Done);
    // The list of questions keeps growing, so the refusal is recognised by exactly one more entry.
    const auto before = ui->questions().size();
    EXPECT_FALSE(pm.Save());
    ASSERT_EQ(ui->questions().size(), before + 1);
    EXPECT_EQ(ui->questions().back().text, qs("Project is lock\nUnable to save!"));
    EXPECT_TRUE(lockedInFile(file));
    // The same call with the same password now unlocks, after which an ordinary save goes through
    // again.
    ASSERT_EQ(lock.Confirm(qs("k"), qs("k")), TPassLockCore::Result::Done);
    EXPECT_TRUE(pm.Save());
    EXPECT_FALSE(lockedInFile(file));
}

TEST_F(ProjectLock, AProjectWithoutAFileIsSavedFirstOrNotLocked)
{
    EXPECT_TRUE(pm.NewImport(qs("Clienti")));
    TPassLockCore lock(pm);
    ui->answerFile(QString()); // the file question is cancelled
    EXPECT_EQ(lock.Confirm(qs("k"), qs("k")), TPassLockCore::Result::NotSaved);
    EXPECT_FALSE(lock.Locked());
    EXPECT_TRUE(TPassLockCore::MessageText(TPassLockCore::Result::NotSaved).isEmpty());

    // The same core can be used again after the cancelled attempt: the project is saved under the
    // new name and then locked.
    const QString file = dir.filePath(qs("nuovo.tsp"));
    ui->answerFile(file);
    EXPECT_EQ(lock.Confirm(qs("k"), qs("k")), TPassLockCore::Result::Done);
    EXPECT_TRUE(lockedInFile(file));
    EXPECT_TRUE(ui->allAnswered());
}

// The version update's window as the project drives it.
struct UpdateRecorder : UpdateProgress {
    // Not owned: the list belongs to the test, so the lines can still be read when the update has
    // finished with its window.
    QStringList* lines;
    explicit UpdateRecorder(QStringList* l)
        : lines(l)
    {
    }
    void setMaximum(int maximum) override { *lines << qs("max %1").arg(maximum); }
    void step() override { *lines << qs("step"); }
    void setInfo(const QString& text) override { *lines << text; }
};

TEST_F(ProjectLock, TheVersionUpdateRewritesEveryPhaseAlsoWhenLocked)
{
    const QString file = saveOnePhase();
    EXPECT_TRUE(pm.NewImport(qs("Ordini")));
    EXPECT_TRUE(pm.NewImport(qs("Fornitori")));
    // Open updates a file whose version is behind the manager's: 0 is stored here, and the second
    // manager is set to 1.
    pm.Version = 0; // the file is written as old projects were
    ASSERT_TRUE(pm.Save());
    ASSERT_EQ(TPassLockCore(pm).Confirm(qs("k"), qs("k")), TPassLockCore::Result::Done);

    QStringList lines;
    // The factory is shared by the whole program and captures a local list, so it is emptied again
    // right after Open; left in place, it would later write to a list that no longer exists.
    UpdateProgress::factory() = [&] { return std::make_unique<UpdateRecorder>(&lines); };
    SecondProject two;
    two.m.Version = 1;
    int saves = 0;
    two.m.OnAfterSaveProject = [&](QObject*) { ++saves; };
    const auto before = ui->questions().size();
    two.m.Open(file);
    UpdateProgress::factory() = {};
    // The maximum is the number of phases, and each phase announces its name before its step.
    EXPECT_EQ(lines,
        (QStringList { qs("max 3"), qs("Update Clienti"), qs("step"), qs("Update Ordini"),
            qs("step"), qs("Update Fornitori"), qs("step") }));
    EXPECT_EQ(saves, 4);
    // No lock message: the update is no change of the user's, and the lock stays.
    EXPECT_EQ(ui->questions().size(), before);
    plat::MemTable stored;
    // Reads the file as a plain table, so the stored version and lock are seen without a manager
    // in between.
    stored.LoadFromFile(file);
    EXPECT_EQ(stored.FieldByName(qs("Version"))->AsInteger(), 1);
    EXPECT_TRUE(stored.FieldByName(qs("Lock"))->AsBoolean());
    // The update ends with Fornitori, yet the window has to show the first phase.
    EXPECT_EQ(two.c.currentText(), qs("Clienti"));
}

} // namespace

} // namespace projectlocktest
