#pragma once
// What the database selection dialogs remember in lotrax.ini, per side: the kind and the
// ODBC driver last confirmed, the database text per kind, the start folder of "..", and the
// delimited-text and file-filter options. Every read and every write opens the file anew;
// nothing is cached between passes. A missing file or key reads as the defaults.

#include <QString>

namespace selection {

// The delimited-text and file-filter options of the dialog, with their defaults.
struct TextOptions {
    bool tab = false; // the separator is TAB (stored as "VK_TAB")
    QString separator = QStringLiteral(";");
    QString delimiter = QStringLiteral("\"");
    bool withNames = true;
    bool disableOptimize = false;
    QString lineFilter;
    bool filterAllPos = false;
    int fieldSize = 255; // 50 to 4000
    bool correct = false;
    QString csvFilter = QStringLiteral("*.txt;*.dat");
    bool xmlAnalyze = true;
    QString txtFilter = QStringLiteral("*.run;*.dat");
    QString memFilter = QStringLiteral("*.mem");
};

// What a confirmed choice writes.
struct Confirmed {
    QString caption; // the kind caption selected
    QString database; // the database text (a REST text is stored without its key)
    bool odbcVisible = false;
    QString odbcDriver;
    TextOptions options;
};

class SelectionSettings {
public:
    // lotrax.ini in the user folder.
    static QString defaultFile();
    explicit SelectionSettings(QString file = defaultFile());

    const QString& file() const { return m_file; }
    // Creates the user folder when missing; a failure is ignored (reads give defaults).
    static void ensureFolder();

    QString rememberedKind(bool destination) const;
    QString rememberedOdbcDriver(bool destination) const;
    // The database text confirmed for a kind caption on a side.
    QString rememberedDatabase(bool destination, const QString& caption) const;
    // [PATH] PATH_DATABASE / PATH_DATABASEDEST: the start folder of "..".
    QString startFolder(bool destination) const;
    TextOptions readOptions() const;

    // The write pass of Confirm: the destination writes its kind keys and the [TXT] filter
    // only; the origin also writes the text options. Throws plat::FileError.
    void writeConfirmed(bool destination, const Confirmed& choice) const;
    // The write pass of the reconnection dialog's Confirm. Throws plat::FileError.
    void writeReconnected(bool destination, const QString& database, const QString& caption,
        bool odbcVisible, const QString& odbcDriver) const;

    // A REST connection text (URL, U+0004, port, U+0004, key) with its key field emptied;
    // any other text unchanged.
    static QString withoutRestKey(const QString& text);

private:
    QString m_file;
};

} // namespace selection
