#pragma once
// Rows of text cells in one byte buffer, kept in the order they were added and let go from the
// front: the held rows of a query that were never records (Query::postStraight). Each cell is
// UTF-8 bytes or null; every row has the same number of cells. A row is numbered by a serial
// that grows by one with every row added, whatever was let go before it.

#include <QtGlobal>

#include <string>
#include <vector>

namespace plat {

class TextRows {
public:
    struct Cell {
        const char* data = nullptr; // null for a null cell
        qsizetype size = 0;
    };

    // The cells of the next row go into bytes() one after another, each ended by endCell() or
    // nullCell(); endRow() adds the row, cancelRow() forgets what was written of it.
    std::string& bytes() { return m_bytes; }
    void endCell() { m_ends.push_back(qint64(m_bytes.size())); }
    void nullCell() { m_ends.push_back(~qint64(m_bytes.size())); }
    // The serial of the row added.
    quint64 endRow(size_t cells)
    {
        m_cells = cells;
        return m_first + m_rows++;
    }
    void cancelRow()
    {
        m_ends.resize(m_frontCells + m_rows * m_cells);
        m_bytes.resize(rowEnd());
    }
    // The last row added is forgotten again.
    void dropLast()
    {
        if (m_rows == 0)
            return;
        --m_rows;
        cancelRow();
    }

    quint64 firstSerial() const { return m_first; }
    quint64 endSerial() const { return m_first + m_rows; }
    bool holds(quint64 serial) const { return serial >= m_first && serial < m_first + m_rows; }

    Cell cell(quint64 serial, size_t column) const
    {
        const size_t at = m_frontCells + size_t(serial - m_first) * m_cells + column;
        const qint64 begin = at == 0 ? 0 : endOf(m_ends[at - 1]);
        const qint64 end = m_ends[at];
        if (end < 0)
            return { nullptr, 0 };
        return { m_bytes.data() + begin, qsizetype(end - begin) };
    }

    // The bytes of the rows from serial on.
    size_t bytesFrom(quint64 serial) const
    {
        if (serial >= m_first + m_rows)
            return 0;
        const size_t at = m_frontCells + size_t(serial - m_first) * m_cells;
        return rowEnd() - size_t(at == 0 ? 0 : endOf(m_ends[at - 1]));
    }

    // The rows before serial are let go.
    void dropBefore(quint64 serial)
    {
        if (serial <= m_first)
            return;
        if (serial >= m_first + m_rows) {
            clear(serial);
            return;
        }
        const size_t rows = size_t(serial - m_first);
        m_first = serial;
        m_rows -= rows;
        m_frontCells += rows * m_cells;
        // The front is taken out once it is the larger part, so that the buffer stays bounded by
        // the rows held while no row is moved more than about once.
        if (m_frontCells * 2 < m_ends.size())
            return;
        const qint64 base = endOf(m_ends[m_frontCells - 1]);
        m_bytes.erase(0, size_t(base));
        m_ends.erase(m_ends.begin(), m_ends.begin() + std::ptrdiff_t(m_frontCells));
        for (qint64& e : m_ends)
            e = e < 0 ? ~(~e - base) : e - base;
        m_frontCells = 0;
    }
    // Every row let go; the next row added has serial next.
    void clear(quint64 next)
    {
        m_bytes.clear();
        m_ends.clear();
        m_frontCells = 0;
        m_rows = 0;
        m_first = next;
    }
    void clear() { clear(endSerial()); }

private:
    static qint64 endOf(qint64 e) { return e < 0 ? ~e : e; }
    size_t rowEnd() const
    {
        const size_t cells = m_frontCells + m_rows * m_cells;
        return cells == 0 ? 0 : size_t(endOf(m_ends[cells - 1]));
    }

    std::string m_bytes;
    std::vector<qint64> m_ends; // per cell its end in m_bytes; ~end for a null cell
    size_t m_frontCells = 0; // cells of rows let go, still at the front
    size_t m_cells = 0;
    size_t m_rows = 0;
    quint64 m_first = 0;
};

} // namespace plat
