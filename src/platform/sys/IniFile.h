#pragma once
// The system's ini files (lotrax.ini, proxy.ini, the recent-file lists, ...), read and written
// line by line so that a file written back differs from the one read only where a value
// changed.
//
// Format (the Windows ini rules):
//   - "[Name]" starts a section; lines before the first section belong to no section and are
//     kept as they are.
//   - "key=value": the key and the value are trimmed of spaces around "=" and at the line
//     ends, nothing more (quotes are part of the value). ";" inside a value is part of it.
//   - A line beginning with ";" is a comment line; it, blank lines and any other line
//     without "=" are kept verbatim in place.
//   - Section names and keys are compared case-insensitively; the first of duplicate keys
//     wins, and a write changes that one.
//   - Booleans are written "1"/"0"; read as "1"/"0"/"true"/"false" (and any other integer,
//     non-zero meaning true). Floats use "." whatever the locale.
//
// Reading decodes the text as every text file of the system: a BOM decides, valid UTF-8 is
// UTF-8, anything else Windows-1252. Writing is UTF-8 without BOM with the line ends the file
// had (LF for a new file), done atomically (a temporary file renamed over the old one), and
// only when something changed. A missing or unreadable file reads as empty.

#include <QString>
#include <QStringList>

#include <vector>

namespace plat {

class IniFile {
public:
    enum class WriteMode {
        // Changes stay in memory until UpdateFile() or the destructor writes them.
        OnUpdate,
        // Every change is written at once, the file created on the first write.
        Immediate,
    };

    explicit IniFile(QString fileName, WriteMode mode = WriteMode::OnUpdate);
    // Writes pending changes; a failure here is logged, not thrown (call UpdateFile() to see it).
    ~IniFile();

    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const QString& fileName() const { return m_fileName; }
    // A private file (one holding keys or secrets) is written with mode 0600 and its
    // folder gets mode 0700. Off by default.
    void setPrivate(bool on) { m_private = on; }
    bool isModified() const { return m_modified; }

    QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
    int ReadInteger(const QString& section, const QString& key, int def = 0) const;
    bool ReadBool(const QString& section, const QString& key, bool def = false) const;
    double ReadFloat(const QString& section, const QString& key, double def = 0.0) const;

    // Throws plat::Error for an empty key, a key holding "=" or a line break, or a value
    // holding a line break: such entries cannot be read back.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteFloat(const QString& section, const QString& key, double value);

    // Key names of a section, in file order.
    QStringList ReadSection(const QString& section) const;
    // Section names, in file order.
    QStringList ReadSections() const;
    // "key=value" lines of a section, in file order.
    QStringList ReadSectionValues(const QString& section) const;
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // Writes the file now when anything changed since it was read or last written.
    // Throws FileError when it cannot; the file on disk then stays as it was.
    void UpdateFile();

private:
    struct Line {
        QString text; // the line as read, for kept lines
        QString key; // empty for kept lines
        QString value;
    };
    struct Section {
        QString name; // empty for the lines before the first section
        bool header = true;
        std::vector<Line> lines;
    };

    void load();
    void changed();
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    const Line* findKey(const QString& section, const QString& key) const;
    QByteArray serialize() const;

    QString m_fileName;
    WriteMode m_mode;
    std::vector<Section> m_sections;
    QString m_lineEnd = QStringLiteral("\n");
    bool m_private = false;
    bool m_modified = false;
};

} // namespace plat
