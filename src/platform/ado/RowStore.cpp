#include "platform/ado/RowStore.h"
#include <QString>
#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Large enough that the allocator maps each block on its own (so a closed
// set gives its memory back), small enough that a few rows waste little.
constexpr qsizetype kBlock = 1 << 20;
// A kind byte and the longest length (seven bits a byte).
constexpr qsizetype kHead = 1 + 10;

char* putLength(char* p, quint64 n)
{
    // Seven bits a byte, the high bit saying that more follow.
    while (n >= 0x80) {
        *p++ = char(quint8(n) | 0x80);
        n >>= 7;
    }
    *p++ = char(n);
    return p;
}

quint64 readLength(const char*& p)
{
    quint64 n = 0;
    for (int shift = 0;; shift += 7) {
        const quint8 b = quint8(*p++);
        n |= quint64(b & 0x7F) << shift;
        if (!(b & 0x80))
            return n;
    }
}

template <class T>
T readRaw(const char*& p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    p += sizeof value;
    return value;
}

} // namespace

char* RowStore::room(qsizetype n)
{
    if (m_blocks.empty() || m_blockSize - m_used < n) {
        // The row begun so far moves to a new block; a block that held only
        // it goes.
        const qsizetype begun = m_used - m_rowStart;
        const qsizetype size = std::max(kBlock, 2 * (begun + n));
        auto block = std::make_unique_for_overwrite<char[]>(size_t(size));
        if (begun > 0)
            std::memcpy(block.get(), m_blocks.back().get() + m_rowStart, size_t(begun));
        if (!m_blocks.empty() && m_rowStart == 0)
            m_blocks.back() = std::move(block);
        else
            m_blocks.push_back(std::move(block));
        m_blockSize = size;
        m_rowStart = 0;
        m_used = begun;
    }
    char* p = m_blocks.back().get() + m_used;
    m_used += n;
    return p;
}

void RowStore::AddNull()
{
    *room(1) = char(Kind::Null);
}

void RowStore::AddInteger(qint64 value)
{
    char* p = room(1 + sizeof value);
    *p = char(Kind::Integer);
    std::memcpy(p + 1, &value, sizeof value);
}

void RowStore::AddFloat(double value)
{
    char* p = room(1 + sizeof value);
    *p = char(Kind::Float);
    std::memcpy(p + 1, &value, sizeof value);
}

void RowStore::AddText(QByteArrayView utf8)
{
    addBytes(Kind::Text, utf8);
}

void RowStore::AddBlob(QByteArrayView bytes)
{
    addBytes(Kind::Blob, bytes);
}

void RowStore::addBytes(Kind kind, QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    char* p = room(kHead + n);
    *p++ = char(kind);
    p = putLength(p, quint64(n));
    std::memcpy(p, bytes.data(), size_t(n));
    // What the length did not need of its room is given back.
    m_used = (p + n) - m_blocks.back().get();
}

void RowStore::EndRow()
{
    room(0);
    m_rows.push_back(quint64(m_blocks.size() - 1) << 32 | quint64(m_rowStart));
    m_bytes += m_used - m_rowStart;
    m_rowStart = m_used;
}

RowStore::Cell RowStore::At(qint64 row, int column) const
{
    const quint64 where = m_rows.at(size_t(row));
    const char* p = m_blocks[size_t(where >> 32)].get() + (where & 0xFFFFFFFFu);
    for (int c = 0;; ++c) {
        Cell cell;
        cell.kind = Kind(quint8(*p++));
        switch (cell.kind) {
        case Kind::Null:
            break;
        case Kind::Integer:
            cell.integer = readRaw<qint64>(p);
            break;
        case Kind::Float:
            cell.number = readRaw<double>(p);
            break;
        case Kind::Text:
        case Kind::Blob: {
            const qsizetype n = qsizetype(readLength(p));
            cell.bytes = QByteArrayView(p, n);
            p += n;
            break;
        }
        }
        if (c == column)
            return cell;
    }
}

QVariant RowStore::Value(qint64 row, int column) const
{
    const Cell cell = At(row, column);
    switch (cell.kind) {
    case Kind::Integer: return qlonglong(cell.integer);
    case Kind::Float: return cell.number;
    case Kind::Text: return QString::fromUtf8(cell.bytes);
    case Kind::Blob: return cell.bytes.toByteArray();
    default: return QVariant();
    }
}

} // namespace platform
