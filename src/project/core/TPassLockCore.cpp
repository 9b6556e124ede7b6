/*
 * Locks or unlocks a project by checking a typed password pair and then rewriting the project
 * record. Confirm drives it: it compares the two texts, tests the password against the stored
 * verifier through Matches when unlocking, or makes a new one through Verifier when locking, and
 * then posts the record and saves. The lock state lives in the project's table; the object holds
 * just a reference, so the project must outlive it.
 */
#include "project/core/TPassLockCore.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/Kdf.h"
#include "platform/crypto/SecureBytes.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"

#include <QStringList>
#include <QVariant>

namespace {

const QLatin1String kScheme("L1");
// Both sizes are multiples of 3, which is why Base64 needs no fill. The whole verifier takes 2 + 1
// + 12 + 1 + 32 = 48 characters, within MaxVerifierLength; larger sizes must be checked against
// that limit.
constexpr int kSaltSize = 9; // 12 Base64 characters, no fill
constexpr int kHashSize = 24; // 32 Base64 characters, no fill

// The result depends on Iterations and kHashSize, and neither is written in the verifier. Changing
// one makes stored verifiers fail to match unless the new form gets its own scheme text.
QByteArray hashOf(const QString& password, const QByteArray& salt)
{
    QByteArray bytes = password.toUtf8();
    QByteArray hash = plat::Kdf::pbkdf2Sha256(bytes, salt, TPassLockCore::Iterations, kHashSize);
    plat::SecureBytes::wipe(bytes);
    return hash;
}

} // namespace

TPassLockCore::TPassLockCore(TImportManager& project)
    : m_project(project)
{
}

bool TPassLockCore::Locked() const
{
    return m_project.IsProjectLocked();
}

QString TPassLockCore::ButtonCaption() const
{
    return Locked() ? QStringLiteral("UnLock") : QStringLiteral("Lock");
}

// A missing or closed table, an empty one, a missing field and a null value all give an empty
// string, which Matches rejects because it does not split into three parts.
QString TPassLockCore::storedVerifier() const
{
    const plat::MemTable* t = m_project.tblProject;
    if (!t || !t->Active() || t->IsEmpty())
        return {};
    const plat::Field* f = t->FindField(QStringLiteral("password"));
    return f && !f->IsNull() ? f->AsString() : QString();
}

// Every check comes before the first change to the record, so a refused call leaves Lock and the
// verifier as they were.
TPassLockCore::Result TPassLockCore::Confirm(const QString& password, const QString& confirmation)
{
    if (password != confirmation)
        return Result::Mismatch;
    // Kept from before the record is touched: Lock is flipped further down, and the choice between
    // clearing and writing the verifier must still follow the old state.
    const bool locked = Locked();
    if (locked) {
        if (!Matches(password, storedVerifier()))
            return Result::WrongPassword;
    } else if (password.isEmpty()) {
        return Result::EmptyPassword;
    }
    // The new state must reach a file: a project never saved gets one first.
    if (m_project.GetProjectFileName().isEmpty() && !m_project.Save(false, false))
        return Result::NotSaved;

    // storedVerifier accepts a null table, but the reference taken next does not, so the tables
    // must exist from here on.
    m_project.CreateProjectTables();
    plat::MemTable& t = *m_project.tblProject;
    if (t.IsEmpty())
        t.Append();
    else if (t.State() != plat::dsEdit && t.State() != plat::dsInsert)
        t.Edit();
    t.FieldByName(QStringLiteral("Lock"))->setAsBoolean(!locked);
    // Unlocking sets the field to null, so no old verifier stays behind; locking writes a fresh
    // one.
    plat::Field* verifier = t.FieldByName(QStringLiteral("password"));
    if (locked)
        verifier->setAsVariant(QVariant());
    else
        verifier->setAsString(Verifier(password));
    // Posted before the save, so that the save sees the finished record instead of a pending edit.
    t.Post();
    // A locked project is saved only with the check skipped: this is what writes the lock.
    m_project.Save(false, true);
    return Result::Done;
}

// A differing confirmation and a wrong password share one text, so the message does not tell which
// check failed.
QString TPassLockCore::MessageText(Result result)
{
    switch (result) {
    case Result::Mismatch:
    case Result::WrongPassword:
        return plat::Lang::tr(
            QStringLiteral("TPassLock.Wrong"), QStringLiteral("Conferma password errata"));
    case Result::EmptyPassword:
        return plat::Lang::tr(QStringLiteral("TPassLock.Empty"),
            QStringLiteral("Indicare una password: senza password il progetto non viene bloccato"));
    case Result::Done:
    case Result::NotSaved:
        break;
    }
    return {};
}

// The random salt makes two verifiers of the same password differ, so compare through Matches and
// not as text. The "$" separator is not a Base64 character and cannot occur inside a part.
QString TPassLockCore::Verifier(const QString& password)
{
    const QByteArray salt = plat::SecureRandom::bytes(kSaltSize);
    const QByteArray hash = hashOf(password, salt);
    return QStringList { kScheme, plat::Base64::encodeText(salt), plat::Base64::encodeText(hash) }
        .join(QLatin1Char('$'));
}

bool TPassLockCore::Matches(const QString& password, const QString& verifier)
{
    const QStringList parts = verifier.split(QLatin1Char('$'));
    if (verifier.size() > MaxVerifierLength || parts.size() != 3 || parts[0] != kScheme)
        return false;
    QByteArray salt;
    QByteArray expected;
    // Text that is not valid Base64 counts as no match instead of raising an error to the caller.
    try {
        salt = plat::Base64::decode(parts[1]);
        expected = plat::Base64::decode(parts[2]);
    } catch (const plat::Error&) {
        return false;
    }
    // The sizes are checked before hashing, so the costly rounds run only for a well-formed
    // verifier.
    if (salt.size() != kSaltSize || expected.size() != kHashSize)
        return false;
    QByteArray actual = hashOf(password, salt);
    // The comparison result is kept in same, because the computed hash is wiped before the return.
    const bool same = plat::SecureBytes::equal(actual, expected);
    plat::SecureBytes::wipe(actual);
    return same;
}

// The dialog receives the project as a QObject pointer in a QVariant, which takes no ownership;
// the project must stay alive while the dialog uses it.
void TPassLockCore::Proteggi(TImportManager& project)
{
    plat::Ui::instance().runDialog(QStringLiteral("TPassLock"),
        { { QStringLiteral("manager"), QVariant::fromValue(static_cast<QObject*>(&project)) } });
}
