#include "SqliteFunctions.h"

#include "SqliteCell.h"

#include "platform/rtl/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <sqlite3.h>

namespace plat {

namespace {

using uchar8 = unsigned char;

// Decodes the code point at q (UTF-8 as SQLite hands it over) and moves q past it. Bytes
// that are no valid sequence count as one character each.
quint32 nextCodePoint(const uchar8*& q, const uchar8* end)
{
    const uchar8 c = *q++;
    if (c < 0x80)
        return c;
    int extra = c >= 0xF0 ? 3 : (c >= 0xE0 ? 2 : (c >= 0xC0 ? 1 : 0));
    quint32 cp = c & (0x3F >> extra);
    while (extra-- > 0 && q < end && (*q & 0xC0) == 0x80)
        cp = (cp << 6) | (*q++ & 0x3F);
    return cp;
}

bool likeMatch(const uchar8* p, const uchar8* pe, const uchar8* s, const uchar8* se, quint32 escape)
{
    const uchar8* starP = nullptr; // pattern position after the last '%'
    const uchar8* starS = nullptr; // text position that '%' is trying to cover up to
    for (;;) {
        if (p < pe) {
            const uchar8* pn = p;
            quint32 pc = nextCodePoint(pn, pe);
            bool literal = false;
            if (escape != 0 && pc == escape && pn < pe) {
                pc = nextCodePoint(pn, pe);
                literal = true;
            }
            if (!literal && pc == '%') {
                p = pn;
                starP = p;
                starS = s;
                continue;
            }
            if (s < se) {
                const uchar8* sn = s;
                const quint32 sc = nextCodePoint(sn, se);
                if ((!literal && pc == '_') || pc == sc) {
                    p = pn;
                    s = sn;
                    continue;
                }
            }
        } else if (s >= se) {
            return true;
        }
        if (!starP || starS >= se)
            return false;
        nextCodePoint(starS, se);
        s = starS;
        p = starP;
    }
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    quint32 escape = 0;
    if (argc == 3) {
        const auto* e = sqlite3_value_text(argv[2]);
        const int n = sqlite3_value_bytes(argv[2]);
        const uchar8* q = e;
        if (n > 0)
            escape = nextCodePoint(q, e + n);
        if (n == 0 || q != e + n) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    const auto* pat = sqlite3_value_text(argv[0]);
    const int pn = sqlite3_value_bytes(argv[0]);
    const auto* str = sqlite3_value_text(argv[1]);
    const int sn = sqlite3_value_bytes(argv[1]);
    sqlite3_result_int(ctx, likeMatch(pat, pat + pn, str, str + sn, escape) ? 1 : 0);
}

template <bool Upper> void caseFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* t = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    bool ascii = true;
    for (int i = 0; i < n && ascii; ++i)
        ascii = t[i] < 0x80;
    if (ascii) {
        QByteArray out(reinterpret_cast<const char*>(t), n);
        char* d = out.data();
        for (int i = 0; i < n; ++i) {
            const char c = d[i];
            if (Upper && c >= 'a' && c <= 'z')
                d[i] = char(c - 32);
            else if (!Upper && c >= 'A' && c <= 'Z')
                d[i] = char(c + 32);
        }
        sqlite3_result_text(ctx, out.constData(), n, SQLITE_TRANSIENT);
        return;
    }
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(t), n);
    const QByteArray out = (Upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

enum DatePart { dpYear, dpMonth, dpDay, dpHour, dpMinute, dpSecond };

int digitsAt(const uchar8* t, int n, int from, int width)
{
    if (from + width > n)
        return -1;
    int v = 0;
    for (int i = from; i < from + width; ++i) {
        if (t[i] < '0' || t[i] > '9')
            return -1;
        v = v * 10 + (t[i] - '0');
    }
    return v;
}

void datePartFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto part = DatePart(reinterpret_cast<quintptr>(sqlite3_user_data(ctx)));
    const auto* t = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    const bool hasDate = n >= 10 && t[4] == '-' && t[7] == '-';
    // Where the time of day starts: after the date and a blank or "T", or at 0 for a time.
    int timeAt = -1;
    if (hasDate && n >= 16 && (t[10] == ' ' || t[10] == 'T'))
        timeAt = 11;
    else if (!hasDate && n >= 5 && t[2] == ':')
        timeAt = 0;
    int v = -1;
    switch (part) {
    case dpYear:
        v = hasDate ? digitsAt(t, n, 0, 4) : -1;
        break;
    case dpMonth:
        v = hasDate ? digitsAt(t, n, 5, 2) : -1;
        break;
    case dpDay:
        v = hasDate ? digitsAt(t, n, 8, 2) : -1;
        break;
    case dpHour:
        v = timeAt >= 0 ? digitsAt(t, n, timeAt, 2) : (hasDate ? 0 : -1);
        break;
    case dpMinute:
        v = timeAt >= 0 ? digitsAt(t, n, timeAt + 3, 2) : (hasDate ? 0 : -1);
        break;
    case dpSecond:
        v = timeAt >= 0 ? (n >= timeAt + 8 ? digitsAt(t, n, timeAt + 6, 2) : 0)
                        : (hasDate ? 0 : -1);
        break;
    }
    if (v < 0)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int(ctx, v);
}

void getDateFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QByteArray now = SqliteCell::isoDateTime(QDateTime::currentDateTime()).toUtf8();
    sqlite3_result_text(ctx, now.constData(), int(now.size()), SQLITE_TRANSIENT);
}

using ScalarFn = void (*)(sqlite3_context*, int, sqlite3_value**);

void create(sqlite3* db, const char* name, int args, ScalarFn fn, void* data = nullptr,
    bool deterministic = true)
{
    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (deterministic ? SQLITE_DETERMINISTIC : 0);
    const int rc
        = sqlite3_create_function_v2(db, name, args, flags, data, fn, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DatabaseError(
            QStringLiteral("Cannot install the SQL function %1: %2")
                .arg(QString::fromLatin1(name), QString::fromUtf8(sqlite3_errmsg(db))));
}

} // namespace

void SqliteFunctions::install(sqlite3* db)
{
    create(db, "like", 2, likeFunction);
    create(db, "like", 3, likeFunction);
    create(db, "upper", 1, caseFunction<true>);
    create(db, "lower", 1, caseFunction<false>);
    const char* const parts[] = { "year", "month", "day", "hour", "minute", "second" };
    for (quintptr i = 0; i < 6; ++i)
        create(db, parts[i], 1, datePartFunction, reinterpret_cast<void*>(i));
    create(db, "getdate", 0, getDateFunction, nullptr, false);
}

} // namespace plat
