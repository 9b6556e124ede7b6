#pragma once
// The tables of the database selection dialog, as data: the kinds in the order the endpoint
// lists them with the tool-bar button, page and browse mode of each, the presets a caller
// may ask for, the help texts and defaults of the database kinds, the driver identifiers
// a destination is pointed at without the dialog, and the kinds the reconnection dialog
// recognises. The windows read these tables; nothing here needs a window.

#include <QString>
#include <QStringList>

#include <vector>

class TAES256;

namespace selection {

// The pages of the dialog; at most one is shown.
enum class Page { None, Firedac, Csv, Rest, Firebase, Xml, CData, Txt, MemTable, Json };

// What ".." of the database field opens.
enum class Browse { None, Folder, File, FolderOnDestination };

struct Kind {
    QString caption;
    int origin = -1; // position in the origin list
    int destination = -1; // position in the destination list; -1 when not offered
    int button = -1; // the tool-bar button's tag; -1 when none
    QString buttonText;
    Page page = Page::None;
    Browse browse = Browse::None;
    QStringList codes; // the destination kind codes that preselect this kind
};

// The 29 kinds, in the order of the origin list.
const std::vector<Kind>& kinds();
const Kind* kindByCaption(const QString& caption);
// The position, in the list of that side, of the kind a tool-bar button selects; -1 when
// the button has no kind on that side.
int indexForButton(int tag, bool destination);
// The destination position preselected by an endpoint's kind code (exact comparison, the
// first matching row wins); -1 when none.
int indexForCode(const QString& code);

// A preset: the button it clicks and the "MemTable" filter it sets (empty: unchanged).
struct Preset {
    int button = -1;
    QString memFilter;
};
constexpr int kNoPreset = 28;
// -1 button when the value applies no preset.
Preset preset(int value);

// The help file suffix and the defaults filled into empty fields for the nine database
// kinds that have them; empty suffix for every other kind.
struct Help {
    QString suffix;
    QString user;
    QString password; // a built-in default, taken from the settings (see defaultLogin)
    QString database;
};
Help help(const QString& caption);
// The help file of a kind: <programDir>/Required/<code><suffix>, else the name without
// its language code ("fb.txt"); empty when neither exists. Codes by language number:
// 1 "it" ... 7 "ru".
QString helpFile(const QString& programDir, int languageNumber, const QString& suffix);
QString languageCode(int languageNumber);

// The Firebird login filled into empty fields. It is a setting of lotrax.ini ([Firebird]
// "User", "Password"), whose default is the pair the server installs with.
struct Login {
    QString user;
    QString password;
};
Login defaultFirebirdLogin(const QString& settingsFile);

// The REST server's default address, port and API key that "Default Params" fills in when
// no connector settings exist: the loopback server on port 8080 with the key of lotrax.ini
// ([Rest] "ApiKey"), whose default is the key the server ships with.
struct RestDefaults {
    QString url;
    QString port;
    QString apiKey;
};
RestDefaults defaultRest(const QString& settingsFile);
// What "Default Params" fills in: the URL, port and API key of the REST-connector settings
// file of sharedFolder decrypted under aes's certificate key when the file has at least
// three lines that decrypt, else defaultRest(settingsFile).
RestDefaults connectorRest(
    const QString& settingsFile, const QString& sharedFolder, const TAES256* aes);

// The destination position that a driver identifier selects ("FB" 7, "SQLite" 13, ...,
// exact comparison); -1 for any other identifier.
int indexForDriverId(const QString& id);

// The caption the reconnection dialog selects for an endpoint's kind code and mapping name
// (first test that holds); empty when none. odbc is set when the kind is ODBC.
QString reconnectCaption(const QString& kindCode, const QString& mappingName, bool* odbc = nullptr);

// The page that fits an endpoint's kind (after its kind change).
Page pageFor(const QString& kindCode, const QString& mappingName, bool usesConnection);

} // namespace selection
