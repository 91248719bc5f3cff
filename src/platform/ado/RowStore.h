#pragma once
// The rows a cursor has read, packed: each row's values one after another in
// large blocks of bytes, a kind byte before each value; integers and floats
// take 8 bytes, text (UTF-8) and blobs their length and their bytes. A
// million rows of six short columns take well under 100 bytes each, where a
// QVariant per value with a QString per text takes several hundred; a value
// becomes a QVariant only when it is read (a view reads what it shows).
// Rows are appended, never changed; a row lies whole in one block.
#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>
#include <memory>
#include <vector>

namespace platform {

class RowStore {
public:
    enum class Kind : quint8 { Null, Integer, Float, Text, Blob };
    struct Cell {
        Kind kind = Kind::Null;
        qint64 integer = 0;
        double number = 0;
        QByteArrayView bytes;   // text (UTF-8) or blob; valid while the store lives
    };

    // A row is its values added column by column, then EndRow.
    void AddNull();
    void AddInteger(qint64 value);
    void AddFloat(double value);
    void AddText(QByteArrayView utf8);
    void AddBlob(QByteArrayView bytes);
    void EndRow();

    qint64 Rows() const { return qint64(m_rows.size()); }
    // The bytes the rows take packed (without the blocks' unused ends).
    qint64 Bytes() const { return m_bytes; }
    Cell At(qint64 row, int column) const;
    // As read: qlonglong, double, QString, QByteArray or null.
    QVariant Value(qint64 row, int column) const;

private:
    // Room for n more bytes of the row being added; answers where they go.
    char* room(qsizetype n);
    void addBytes(Kind kind, QByteArrayView bytes);

    std::vector<std::unique_ptr<char[]>> m_blocks;
    qsizetype m_blockSize = 0;   // of the last block
    qsizetype m_rowStart = 0;    // in the last block: where the row being added begins
    qsizetype m_used = 0;        // in the last block
    std::vector<quint64> m_rows; // block index << 32 | offset
    qint64 m_bytes = 0;
};

} // namespace platform
