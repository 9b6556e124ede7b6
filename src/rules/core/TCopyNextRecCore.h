#pragma once
// The copy-from-following-records dialog without its window: the rules that rewrite origin
// fields from other origin records before the import, kind 36 (a field takes the value
// another field holds N records further on) and kind 37 (a value carried into the following
// records, under conditions). Both texts are origin fields; the parameters go through the
// kinds' codecs, so a value or condition that begins with "0" and an empty value in the
// middle come back as they were stored.

#include "platform/rtl/Colors.h"
#include "project/core/RunRuleParams.h"
#include "project/core/tRegola.h"

#include <QString>
#include <QStringList>

class TImportManager;
namespace plat {
class DataSet;
}

class TCopyNextRecCore {
public:
    // The nine conditions of the three condition lists, in stored order.
    static QStringList conditions();

    struct Entries {
        int page = 0; // 0: kind 36, 1: kind 37
        QString target; // "Copia nel campo"
        QString source; // the field whose content is copied
        int step = 1; // kind 36: 1 to 12
        ruleparams::CopyCondition when; // kind 36
        ruleparams::CopyCondition take; // kind 37: rows the value is taken from
        ruleparams::CopyCondition into; // kind 37: rows the value is copied into
        plat::TColor colour = plat::clFuchsia;
        bool operator==(const Entries&) const = default;
    };

    // numero: the rule edited (0 for a new one); page: the page a new rule starts on.
    TCopyNextRecCore(TImportManager& manager, int numero, int page = 0);

    TImportManager& manager() const { return m_pm; }
    bool editing() const { return m_numero > 0; }
    // The origin table the lists show; null when none is open.
    plat::DataSet* origin() const;
    QStringList fields() const;
    // "name/value" of every field of the record offset records after the first; empty when
    // the table has no such record. The table's position is left as it was.
    QStringList items(int offset) const;
    // The edited rule as stored (its own colour kept), or a new rule's defaults.
    Entries load() const;
    TTipoRegola kind(const Entries& e) const { return e.page == 1 ? 37 : 36; }
    QString parameters(const Entries& e) const;
    // The sentence of the description label; "-" while a field of the page is not chosen.
    static QString description(const Entries& e);
    // Stores the rule and marks the project modified: its running number. 0 (after
    // "Selezionare origine e destinazione") when a field of the page is not chosen.
    int apply(const Entries& e);
    // Whether both fields of the page are chosen; says so when not.
    static bool checkSelection(const Entries& e);

private:
    TImportManager& m_pm;
    int m_numero;
    int m_page;
};
