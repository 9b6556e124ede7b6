#pragma once
// The correspondence dialog "Corrispondenze" without its window: a key-translation table
// between the origin and the destination table open in the main window.
//
// Search rules say which origin fields must equal which destination fields for two records
// to be the same entity ("A+X", or "A;B;+X;Y;" for several fields paired by position); key
// pairs name the keys to translate ("ID+ID"). Building makes the table with a column
// "Org_<field>" and "Dest_<field>" per key pair. Generating walks the destination records,
// finds each one's origin record by the search rules (without regard to case) and records
// its key pair values, every key pair of the table filled; with generated keys every origin
// record left without a partner then gets new destination keys, from the highest key the
// destination holds plus one (integer keys only: a text key is refused before anything is
// done). The main window's datasets are left on the records they were on.
//
// The rules are kept as a correspondence file (*.cor, our dataset stream: one record with
// the memo fields "RegoleL" and "RegoleCL", one rule a line) and, with the table, as an
// auxiliary row of the project ("NOME" upper-cased, "SubProgetto", "Tabella", "Progetto").

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TImportManager;

namespace plat {
class DataSet;
class MemTable;
}

class TCorrispCore {
public:
    TCorrispCore(plat::DataSet* origin, plat::DataSet* destination, TImportManager* manager);
    ~TCorrispCore();

    // The search rule of the fields selected on both sides (in list order); empty when no
    // origin field is selected or the counts differ.
    static QString SearchRule(const QStringList& origin, const QStringList& destination);
    // "origin+destination"; empty when either is.
    static QString KeyPair(const QString& origin, const QString& destination);

    // The correspondence table, new and empty, from the key pairs; false without any pair.
    // A field neither dataset has throws DataSetError.
    bool BuildTable(const QStringList& keyPairs);
    plat::MemTable& Table() const { return *m_table; }
    bool Built() const;
    // Both datasets are there.
    bool HasData() const { return m_org && m_dest; }

    // "Avvio fase1", a destination record at a time ... "Avvio fase2" with generated keys.
    // notes gets the run's lines ("Valore ricerca DEST null", "Valore ricerca ORG null");
    // step(done, total) after each record. Throws plat::Error for a key that cannot be
    // generated and DataSetError for a missing field. Returns the number of table rows.
    int Generate(const QStringList& searchRules, bool generateKeys, QStringList& notes,
        const std::function<void(int, int)>& step = {});
    // "Create N.%1 corrispondenze".
    static QString CreatedText(int rows);

    // The rules as a correspondence file, and back; a damaged file throws FileError.
    static void SaveRules(
        const QString& fileName, const QStringList& searchRules, const QStringList& keyPairs);
    static void LoadRules(const QString& fileName, QStringList& searchRules, QStringList& keyPairs);

    // Whether the project holds an auxiliary table of that name (any case).
    bool InProject(const QString& name) const;
    // The table and its rules stored as the auxiliary row of that name (upper-cased; an
    // existing row is replaced) for the phase subProject; the project becomes modified.
    void StoreInProject(const QString& name, const QString& subProject,
        const QStringList& searchRules, const QStringList& keyPairs);

private:
    struct Pair {
        QString orgField;
        QString destField;
        QString orgColumn;
        QString destColumn;
    };
    static void rulesTable(
        plat::MemTable& t, const QStringList& searchRules, const QStringList& keyPairs);
    bool hasRow(const QVariantList& orgValues, const QVariantList& destValues) const;
    void phase1Record(const QStringList& searchRules, QStringList& notes);
    void phase2Record(std::vector<qint64>& nextKeys, QStringList& notes);

    plat::DataSet* m_org;
    plat::DataSet* m_dest;
    TImportManager* m_pm;
    std::unique_ptr<plat::MemTable> m_table;
    std::vector<Pair> m_pairs;
};
