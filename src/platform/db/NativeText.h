#pragma once
// Small helpers of the writers that reach a driver's native handle: the handle itself, the
// text of a driver error, and PostgreSQL's COPY text escaping.

#include "platform/db/ByteScan.h"
#include "platform/db/Connection.h"

#include <QSqlError>
#include <QVariant>
#include <string>

namespace plat::native {

// The driver's handle when it is of typeName as the Qt driver declares it ("sqlite3*";
// QPSQL names the libpq struct, "pg_conn*"); null otherwise.
template <class Handle> Handle* handleOf(const Connection& c, const char* typeName)
{
    const QVariant h = c.nativeHandle();
    if (!h.isValid() || qstrcmp(h.typeName(), typeName) != 0)
        return nullptr;
    return *static_cast<Handle* const*>(h.constData());
}

// "<driver caption>: <database text>", with the driver's own text in front when it adds
// something.
inline QString errorText(const Connection& c, const QSqlError& e)
{
    QString text = e.databaseText().trimmed();
    const QString driver = e.driverText().trimmed();
    if (text.isEmpty())
        text = driver;
    else if (!driver.isEmpty() && !text.contains(driver))
        text = driver + QStringLiteral(": ") + text;
    return c.driver().caption + QStringLiteral(": ") + text;
}

// COPY text format: backslash, tab, newline and carriage return escaped (NULL is written
// apart, as \N).
inline void appendCopyText(std::string& out, const char* p, size_t n)
{
    const char* end = p + n;
    while (p < end) {
        const char* run = p;
        p = firstOfBytes(p, end, '\\', '\t', '\n', '\r');
        out.append(run, size_t(p - run));
        if (p == end)
            break;
        switch (*p) {
        case '\\':
            out.append("\\\\");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\n':
            out.append("\\n");
            break;
        default:
            out.append("\\r");
            break;
        }
        ++p;
    }
}

} // namespace plat::native
