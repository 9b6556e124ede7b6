#pragma once
// The phase wizard "Crea fasi su tabelle selezionate" without its window: one phase of the
// project per pair of origin and destination tables (the i-th ticked origin table with the
// i-th ticked destination table), named "ORIGIN-DESTINATION", holding both endpoints opened
// on its tables and one rule, the red macro rule "Empty Table" that empties the destination
// table before every run. Field rules are left to the user.
//
// A pair whose name is already a phase is skipped (the project says so). A pair that fails
// while its tables are opened or stored takes its new phase away again, so the project never
// holds a phase without its settings; the run stops there and the failure is handed back.

#include <QStringList>
#include <functional>

class TImporter;
class TImportManager;

class TAutoFasiCore {
public:
    TAutoFasiCore(TImportManager& manager, TImporter& origin, TImporter& destination);

    struct Outcome {
        bool countsDiffer = false; // nothing was made
        QStringList created; // the phase names, in pair order
        QStringList skipped; // names a phase already had
        QString failedPair; // the phase name of the pair that stopped the run
        QString error; // its message
    };

    // "Numero tabelle origine diverse da destinazione".
    static QString countsDifferText();
    // What the user is told before any phase is made.
    static QString emptiesDestinationText(int pairs);

    // One phase per pair of selOrg and selDest; step is called after each pair (position
    // from 1) so the window can show progress and process events.
    Outcome CreaFasi(const QStringList& selOrg, const QStringList& selDest,
        const std::function<void(int)>& step = {});
    // The phase of one pair: true when made, false when its name is already a phase.
    // Throws what opening or storing threw, after taking the new phase away.
    bool CreaFase(const QString& origin, const QString& destination);

    // Told the table names of a pair before they are opened (the window's table tree).
    std::function<void(const QString& origin, const QString& destination)> OnPair;

private:
    TImportManager& m_pm;
    TImporter& m_org;
    TImporter& m_dest;
};
