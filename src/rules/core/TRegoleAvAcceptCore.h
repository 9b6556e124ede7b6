#pragma once
// The accept page of the advanced rule dialog without its window: the conditions each value
// page offers, the page's entries turned into an accept rule (13) through the kind's codec,
// and back. The formula page's "applica se" condition uses the same pages and lists.

#include "platform/rtl/Colors.h"
#include "project/core/tRegola.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace plat {
struct FormatSettings;
}

namespace regoleav {

// The value pages: 0 text, 1 date, 2 number, 3 boolean.
QStringList pageConditions(int page);
// The value box shows for the condition at index on that page.
bool pageNeedsValue(int page, int index);

// One condition on a field by its value page, each page keeping its own choice.
struct PageCondition {
    int page = 0;
    int textCondition = 0;
    QString text;
    int dateCondition = 0;
    QDate date = QDate(2000, 1, 1);
    int numberCondition = 0;
    QString number;
    int truth = 1; // "Falso"
    bool operator==(const PageCondition&) const = default;

    int condition() const;
    // The value token as stored: dates with the storage settings; none on the boolean page.
    QString value(const plat::FormatSettings& storage) const;
    // The condition and value read back onto page.
    void set(int page, int condition, const QString& value, const plat::FormatSettings& storage);
    // held with this condition's page and its choice on that page; held's other pages stay.
    PageCondition onto(PageCondition held) const;
    // The words of the summary: the condition and, when it takes one, the value.
    QString words(const plat::FormatSettings& storage) const;
};

// The accept rule: the origin field must meet the condition.
tRegola buildAccept(const PageCondition& c, const QString& origin, const QString& destination,
    plat::TColor colour, const plat::FormatSettings& storage);
PageCondition loadAccept(const tRegola& rule, const plat::FormatSettings& storage);

} // namespace regoleav
