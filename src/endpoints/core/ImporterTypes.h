#pragma once
// The small types of the endpoint that other code names without needing the endpoint itself:
// the endpoint's own name, the side it plays, a variable of its saved query, and the
// signatures of its events.

#include <QString>
#include <functional>

class QObject;
class TImporter;
namespace plat {
class MemTable;
} // namespace plat

// The side an endpoint plays.
enum TTipoLista { tlOrigine = 0, tlDestinazione = 1, tlLookup = 2 };

// A variable of the active saved query.
struct tRuleParam {
    QString Testo; // the table's name for a table variable, the variable text otherwise
    QString Valore; // the replacement the user chose
    int Tipo = 0; // 1 table variable, 2 value variable
};

using TOnExternalBachMove = std::function<void(QObject* Sender, plat::MemTable* dest,
    const QString& sCSVOrg, bool WithFieldname, int AnalizeCount)>;
using TOnFixCSVErrorNRecord
    = std::function<void(QObject* Sender, const QString& sFileName, int NRecordBlock)>;
using TOnSaveCriptFile
    = std::function<void(QObject* Sender, const QString& sFileNameIn, const QString& sFileNameOut)>;
using TOnCloseForm = std::function<void(QObject* Sender, QObject* form)>;
using TOnRestError = std::function<void(QObject* Sender, int iTipoOrgDest)>;
using TOpenFBC = std::function<void(QObject* Sender, plat::MemTable* dest, QString& sUser,
    QString& sPass, QString& sApy, QString& sDB, QString& sRoot, int idepht)>;
