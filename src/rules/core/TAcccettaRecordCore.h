#pragma once
// The accept-record dialog without its window: which condition page a field's type takes,
// the conditions of each page, the sentence the dialog shows, and the rule it stores (kind
// 13 on an origin field, kind 14 on a destination field) through the kind's codec.
//
// Dates are written with the project's storage date settings, which the run reads them with
// while no date-format rule changes the origin's.

#include "platform/rtl/Colors.h"
#include "project/core/tRegola.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TImportManager;

namespace plat {
enum class FieldType : unsigned char;
}

class TAcccettaRecordCore {
public:
    // The pages: the text, date, number and boolean conditions.
    enum Page { Text = 0, Date = 1, Number = 2, Boolean = 3 };

    // The page a field of this type takes (Time and TimeStamp fields take the text page).
    static int pageOf(plat::FieldType type);
    // The conditions of a page, in the order their numbers are stored.
    static QStringList conditions(int page);
    // The condition a new dialog starts with: none on the text page, then 0, 0, "Falso".
    static int initialCondition(int page);
    // Whether the condition compares with a value (the value editor shows).
    static bool valueShown(int page, int condition);

    // What the dialog holds.
    struct Entries {
        QString field;
        int page = Text;
        int condition = -1;
        QString text; // text page
        QDate date = QDate::currentDate(); // date page
        QString number; // number page
        plat::TColor colour = plat::clRed;
        bool operator==(const Entries&) const = default;
    };

    // destination: a kind-14 rule on a destination field; numero: the rule being edited
    // (0 for a new one).
    TAcccettaRecordCore(TImportManager& manager, bool destination, int numero);

    TImportManager& manager() const { return m_pm; }
    bool destination() const { return m_destination; }
    bool editing() const { return m_numero > 0; }
    // The fields of the side's open table; empty when none is open.
    QStringList fields() const;
    // A new rule on field (its type picks the page), or the edited rule as stored.
    Entries load(const QString& field) const;
    // The condition as the sentence shows it (the description label's "#L#").
    static QString conditionText(const Entries& e);
    // "Accetta il record se " + the field + " " + the condition text.
    QString description(const Entries& e) const;
    // The parameter text of the entries (kind 13 and 14 alike).
    QString parameters(const Entries& e) const;
    // Stores the rule (a new one, or the edited one rewritten) and marks the project
    // modified. The running number; 0 when no field is chosen.
    int apply(const Entries& e);

private:
    TImportManager& m_pm;
    bool m_destination;
    int m_numero;
};
