#pragma once
// Lines of a decoded text: a line ends at CR LF, a lone CR or a lone LF, and a
// break at the very end of the text opens no further line.
#include <QString>
#include <QStringView>

namespace platform {

// The first CR or LF at or after p, or end. Line breaks are rare among the
// characters of a text, so eight characters are tested at once where the
// processor allows.
const char16_t* NextLineBreak(const char16_t* p, const char16_t* end);
// The same over bytes of UTF-8 or a single-byte code page, where CR and LF
// never stand inside another character's bytes; sixteen bytes at once.
const char* NextLineBreak(const char* p, const char* end);

// The line that starts at pos, without its break; pos moves past the break.
// Call while pos < text.size().
QStringView NextLine(QStringView text, qsizetype& pos);

// The same lines of a text that arrives in pieces (ReadTextPieces): f(line)
// for each line as soon as it is complete, the last one at Finish. A line
// within a piece is handed over where it stands; only one cut by a piece's
// end is copied together.
class PieceLines {
public:
    template <class F>
    void Feed(QStringView piece, F&& f)
    {
        const char16_t* p = piece.utf16();
        const char16_t* const end = p + piece.size();
        // The LF of a CR LF cut by the last piece's end.
        if (m_afterCr && p < end && *p == u'\n')
            ++p;
        m_afterCr = false;
        while (p < end) {
            const char16_t* const brk = NextLineBreak(p, end);
            if (brk == end) {
                m_carry.append(QStringView(p, end - p));
                m_open = true;
                return;
            }
            if (m_open) {
                m_carry.append(QStringView(p, brk - p));
                f(QStringView(m_carry));
                m_carry.resize(0);
                m_open = false;
            } else {
                f(QStringView(p, brk - p));
            }
            if (*brk == u'\r' && brk + 1 == end)
                m_afterCr = true;
            p = brk + ((*brk == u'\r' && brk + 1 < end && brk[1] == u'\n') ? 2 : 1);
        }
    }
    template <class F>
    void Finish(F&& f)
    {
        if (m_open)
            f(QStringView(m_carry));
        m_carry = QString();
        m_open = false;
        m_afterCr = false;
    }

private:
    QString m_carry;        // the start of a line cut by a piece's end
    bool m_open = false;    // a line has begun and not ended
    bool m_afterCr = false;
};

} // namespace platform
