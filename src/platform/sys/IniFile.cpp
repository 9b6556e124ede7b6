#include "IniFile.h"

#include "Folders.h"

#include "AtomicSave.h"

#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QtDebug>

namespace plat {

namespace {

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Trims spaces and tabs only: other white space (a form feed, U+0003) belongs to the value.
QString trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpace(text.at(begin)))
        ++begin;
    while (end > begin && isSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin).toString();
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Integers as the run-time library reads them: decimal, or hexadecimal after "$" or "0x".
bool parseInteger(const QString& raw, int& out)
{
    const QString text = trimmed(raw);
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1Char('$')))
        value = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("-0x"), Qt::CaseInsensitive))
        value = -text.mid(3).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    if (ok)
        out = value;
    return ok;
}

} // namespace

IniFile::IniFile(QString fileName, WriteMode mode)
    : m_fileName(std::move(fileName))
    , m_mode(mode)
{
    load();
}

IniFile::~IniFile()
{
    if (!m_modified)
        return;
    try {
        UpdateFile();
    } catch (const Error& e) {
        qWarning().noquote() << "ini file not written:" << m_fileName << e.message();
    }
}

void IniFile::load()
{
    m_sections.clear();
    m_sections.push_back(Section { QString(), false, {} });

    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = decodeText(file.readAll());

    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    if (firstBreak > 0 && text.at(firstBreak - 1) == QLatin1Char('\r'))
        m_lineEnd = QStringLiteral("\r\n");

    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = pos;
        while (end < text.size() && text.at(end) != QLatin1Char('\n')
            && text.at(end) != QLatin1Char('\r'))
            ++end;
        const QString line = text.mid(pos, end - pos);
        if (end < text.size() && text.at(end) == QLatin1Char('\r') && end + 1 < text.size()
            && text.at(end + 1) == QLatin1Char('\n'))
            ++end;
        pos = end + 1;

        const QString t = trimmed(line);
        if (t.startsWith(QLatin1Char('['))) {
            qsizetype close = t.indexOf(QLatin1Char(']'));
            if (close < 0)
                close = t.size();
            Section section { trimmed(QStringView(t).mid(1, close - 1)), true, {} };
            section.lines.push_back(Line { line, {}, {} });
            m_sections.push_back(std::move(section));
            continue;
        }
        Line entry { line, {}, {} };
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (!t.startsWith(QLatin1Char(';')) && eq > 0) {
            entry.key = trimmed(QStringView(t).left(eq));
            entry.value = trimmed(QStringView(t).mid(eq + 1));
        }
        m_sections.back().lines.push_back(std::move(entry));
    }
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    for (const Section& s : m_sections) {
        if (s.header && s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

IniFile::Section* IniFile::findSection(const QString& name)
{
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

const IniFile::Line* IniFile::findKey(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    const QString k = trimmed(key);
    for (const Line& line : s->lines) {
        if (!line.key.isEmpty() && line.key.compare(k, Qt::CaseInsensitive) == 0)
            return &line;
    }
    return nullptr;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Line* line = findKey(section, key);
    return line ? line->value : def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const Line* line = findKey(section, key);
    int value = def;
    if (line)
        parseInteger(line->value, value);
    return value;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    const Line* line = findKey(section, key);
    if (!line)
        return def;
    if (line->value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (line->value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    int value = 0;
    return parseInteger(line->value, value) ? value != 0 : def;
}

double IniFile::ReadFloat(const QString& section, const QString& key, double def) const
{
    const Line* line = findKey(section, key);
    if (!line)
        return def;
    bool ok = false;
    const double value = QLocale::c().toDouble(line->value, &ok);
    return ok ? value : def;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString k = trimmed(key);
    if (k.isEmpty() || k.contains(QLatin1Char('=')) || hasLineBreak(k)
        || k.startsWith(QLatin1Char(';')) || k.startsWith(QLatin1Char('[')))
        throw Error(QStringLiteral("ini key cannot be stored: \"%1\"").arg(key));
    if (hasLineBreak(value) || hasLineBreak(section) || section.contains(QLatin1Char(']')))
        throw Error(QStringLiteral("ini entry [%1] %2 cannot hold a line break").arg(section, key));
    // What a reader will see: the value trimmed as the file format trims it.
    const QString v = trimmed(value);

    Section* s = findSection(section);
    if (!s) {
        // A blank line separates a new section from what the file already holds.
        Section& last = m_sections.back();
        if (!last.lines.empty() && !trimmed(last.lines.back().text).isEmpty())
            last.lines.push_back(Line { QString(), {}, {} });
        Section added { trimmed(section), true, {} };
        added.lines.push_back(Line { QLatin1Char('[') + added.name + QLatin1Char(']'), {}, {} });
        m_sections.push_back(std::move(added));
        s = &m_sections.back();
    }
    for (Line& line : s->lines) {
        if (!line.key.isEmpty() && line.key.compare(k, Qt::CaseInsensitive) == 0) {
            if (line.value == v)
                return;
            line.value = v;
            line.text = line.key + QLatin1Char('=') + v;
            changed();
            return;
        }
    }
    // A new key goes after the section's last non-blank line, before the blank lines that
    // separate it from the next section.
    auto at = s->lines.end();
    while (at != s->lines.begin() + 1 && trimmed((at - 1)->text).isEmpty())
        --at;
    s->lines.insert(at, Line { k + QLatin1Char('=') + v, k, v });
    changed();
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    WriteString(section, key, QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest));
}

QStringList IniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = findSection(section)) {
        for (const Line& line : s->lines) {
            if (!line.key.isEmpty())
                keys << line.key;
        }
    }
    return keys;
}

QStringList IniFile::ReadSections() const
{
    QStringList names;
    for (const Section& s : m_sections) {
        if (s.header && !names.contains(s.name, Qt::CaseInsensitive))
            names << s.name;
    }
    return names;
}

QStringList IniFile::ReadSectionValues(const QString& section) const
{
    QStringList values;
    if (const Section* s = findSection(section)) {
        for (const Line& line : s->lines) {
            if (!line.key.isEmpty())
                values << line.key + QLatin1Char('=') + line.value;
        }
    }
    return values;
}

bool IniFile::SectionExists(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    return findKey(section, key) != nullptr;
}

void IniFile::EraseSection(const QString& section)
{
    const auto before = m_sections.size();
    std::erase_if(m_sections, [&](const Section& s) {
        return s.header && s.name.compare(section, Qt::CaseInsensitive) == 0;
    });
    if (m_sections.size() != before)
        changed();
}

void IniFile::DeleteKey(const QString& section, const QString& key)
{
    Section* s = findSection(section);
    if (!s)
        return;
    const QString k = trimmed(key);
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (!it->key.isEmpty() && it->key.compare(k, Qt::CaseInsensitive) == 0) {
            s->lines.erase(it);
            changed();
            return;
        }
    }
}

void IniFile::changed()
{
    m_modified = true;
    if (m_mode == WriteMode::Immediate)
        UpdateFile();
}

QByteArray IniFile::serialize() const
{
    QString text;
    for (const Section& s : m_sections) {
        for (const Line& line : s.lines) {
            text += line.text;
            text += m_lineEnd;
        }
    }
    return text.toUtf8();
}

void IniFile::UpdateFile()
{
    if (!m_modified)
        return;
    const QString folder = QFileInfo(m_fileName).absolutePath();
    if (!QDir().mkpath(folder))
        throw FileError(m_fileName, QStringLiteral("cannot create the folder of the ini file"));
    if (m_private)
        Folders::ensurePrivateFolder(folder);
    const QByteArray data = serialize();
    saveFileAtomically(
        m_fileName,
        [&](QIODevice& out) {
            if (out.write(data) != data.size())
                throw FileError(
                    m_fileName, QStringLiteral("cannot write the ini file: ") + out.errorString());
        },
        QStringLiteral("ini file"), m_private ? FileAccess::Private : FileAccess::Shared);
    m_modified = false;
}

} // namespace plat
