/*
 * Collects log lines in two string lists and lets views catch up in batches. AddR appends to both
 * lists, and m_published marks how many shown rows the views know; closing the block announces the
 * gap as one insertion. Filters and clearing replace the shown lines under a model reset, which
 * brings m_published level at once. The model answers from m_published alone, so a view never
 * meets a row it was not told of.
 */
#include "runlog/core/TMemoReport.h"

#include "platform/rtl/Error.h"
#include "platform/rtl/SecretMask.h"
#include "platform/sys/AtomicSave.h"
#include "platform/ui/Ui.h"

#include <QIODevice>

namespace {

// The number of lines after which an update block closes on its own.
constexpr int kBlockLines = 100;

} // namespace

TMemoReport::TMemoReport(QObject* parent)
    : QAbstractListModel(parent)
{
}

TMemoReport::~TMemoReport() = default;

QString TMemoReport::FixText(const QString& text)
{
    // No line of the log shows a secret, whoever wrote it.
    QString out = plat::maskSecretAssignments(text);
    out.replace(QChar(0x0003), QLatin1Char(' '));
    return out;
}

void TMemoReport::openBlock()
{
    // Views are told nothing until the block closes, which is what keeps a long run from
    // repainting the log on every line.
}

void TMemoReport::closeBlock()
{
    m_pending = 0;
    const int total = int(m_shown.size());
    if (total > m_published) {
        // Only the gap is announced: with 40 rows known and 141 shown, rows 40 to 140 are
        // inserted. m_published must change between begin and end, since rowCount reads it.
        beginInsertRows(QModelIndex(), m_published, total - 1);
        m_published = total;
        endInsertRows();
    }
    emit itemIndexChanged(m_itemIndex);
}

void TMemoReport::AddR(const QString& line, bool flush)
{
    if (line.isEmpty())
        return;
    if (m_pending == 0)
        openBlock();
    const QString fixed = FixText(line);
    m_full.append(fixed);
    m_shown.append(fixed);
    // While the block is open this index can lie past the rows that views know; closeBlock signals
    // it after inserting them.
    m_itemIndex = int(m_shown.size()) - 1;
    ++m_pending;
    // Lines from AddRBM count too: after 60 of them, the 41st AddR makes 101 and closes the block.
    if (m_pending > kBlockLines || flush)
        closeBlock();
}

int TMemoReport::AddRBM(const QString& line)
{
    if (m_pending == 0)
        openBlock();
    ++m_pending;
    m_full.append(FixText(line));
    return m_pending;
}

void TMemoReport::ClearR()
{
    beginResetModel();
    m_full.clear();
    m_shown.clear();
    m_published = 0;
    m_pending = 0;
    m_itemIndex = -1;
    endResetModel();
    emit itemIndexChanged(m_itemIndex);
}

void TMemoReport::SetItemIndex(int index)
{
    if (index < -1 || index >= int(m_shown.size()))
        index = -1;
    if (index == m_itemIndex)
        return;
    m_itemIndex = index;
    emit itemIndexChanged(m_itemIndex);
}

TMemoReport::LineStyle TMemoReport::StyleOf(const QString& line)
{
    // The narrower test comes first because "[E" also matches "[E4": a line with "[E401]" is
    // coloured, one with "[E12]" is bold as well.
    if (line.contains(QLatin1String("[E4")))
        return ErrorColoured;
    if (line.contains(QLatin1String("[E")))
        return ErrorColouredBold;
    return Plain;
}

QString TMemoReport::FilterKey(const QString& line)
{
    const qsizetype end = line.indexOf(QLatin1Char(']'));
    return end < 0 ? QString() : line.left(end + 1);
}

void TMemoReport::resetShown(QStringList lines)
{
    // A filter rebuilds the view from scratch, which also closes an open block: the lines
    // that AddRBM held back appear now.
    beginResetModel();
    m_shown = std::move(lines);
    m_published = int(m_shown.size());
    m_pending = 0;
    // The selection keeps its row number, not its line: row 10 of a list cut to 4 lines becomes 3,
    // and an empty list gives -1.
    if (m_itemIndex >= int(m_shown.size()))
        m_itemIndex = int(m_shown.size()) - 1;
    endResetModel();
    emit itemIndexChanged(m_itemIndex);
}

void TMemoReport::KeepFilter(const QString& key)
{
    QStringList kept;
    // Starting from the full list makes this replace an earlier filter.
    for (const QString& l : m_full)
        if (l.contains(key))
            kept.append(l);
    resetShown(std::move(kept));
}

void TMemoReport::HideFilter(const QString& key)
{
    QStringList kept;
    // Starting from the shown lines makes hides add up, also on top of a KeepFilter.
    for (const QString& l : m_shown)
        if (!l.contains(key))
            kept.append(l);
    resetShown(std::move(kept));
}

void TMemoReport::UndoFilter()
{
    resetShown(m_full);
}

void TMemoReport::ParseRecordRef(const QString& line, QString& name, int& record)
{
    // In "[Org.Ordini].(12)" the two characters at open are skipped and close - open - 2 = 2
    // leaves "12". Neither output is touched before the number has parsed, so a throw leaves both
    // as they were.
    const qsizetype open = line.indexOf(QLatin1String(".("));
    const qsizetype close = open < 0 ? -1 : line.indexOf(QLatin1Char(')'), open + 2);
    bool ok = false;
    const int number = close < 0 ? 0 : line.mid(open + 2, close - open - 2).trimmed().toInt(&ok);
    if (!ok)
        throw plat::ConvertError(
            QStringLiteral("'%1' is not a valid integer value")
                .arg(close < 0 ? QString() : line.mid(open + 2, close - open - 2)));
    record = number;

    name.clear();
    const qsizetype org = line.indexOf(QLatin1String("[Org."));
    if (org >= 0) {
        const qsizetype end = line.indexOf(QLatin1Char(']'), org + 5);
        name = end < 0 ? line.mid(org + 5) : line.mid(org + 5, end - org - 5);
    }
}

void TMemoReport::GoToSelectedRecord()
{
    if (m_itemIndex < 0 || m_itemIndex >= int(m_shown.size()))
        return;
    QString name;
    int record = 0;
    ParseRecordRef(m_shown.at(m_itemIndex), name, record);
    if (OnOpenRecordOrigine)
        OnOpenRecordOrigine(this, name, record);
}

bool TMemoReport::SaveReport()
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Save;
    request.filter = QStringLiteral("Text files (*.txt)|*.TXT");
    request.defaultExt = QStringLiteral("TXT");
    const QString file = plat::Ui::instance().chooseFile(request);
    if (file.isEmpty())
        return false;
    SaveToFile(file);
    return true;
}

void TMemoReport::SaveToFile(const QString& fileName) const
{
    plat::saveFileAtomically(
        fileName,
        [this](QIODevice& out) {
            // Lines of an open block are saved although views do not have them yet; lines a filter
            // removed are not.
            for (const QString& l : m_shown) {
                out.write(l.toUtf8());
                out.write("\r\n", 2);
            }
        },
        QStringLiteral("report file"), plat::FileAccess::Private);
}

int TMemoReport::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_published;
}

QVariant TMemoReport::data(const QModelIndex& index, int role) const
{
    // m_published never exceeds the size of m_shown, so this test also bounds the at() below.
    if (!index.isValid() || index.row() >= m_published)
        return {};
    const QString& line = m_shown.at(index.row());
    if (role == Qt::DisplayRole)
        return line;
    if (role == StyleRole)
        return int(StyleOf(line));
    return {};
}
