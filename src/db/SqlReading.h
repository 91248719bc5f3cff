#pragma once
// Reading a batch as the server reads it once its double quotes have become
// single ones: the one rule behind the quote replacement (orn9_ado's
// SQLBefehlsText) and the script check (--check), so that the check warns
// about exactly the comments and literals the replacement leaves alone.
//
//   - '...' is a literal; '' inside it is a quote, a lone ' ends it.
//   - "..." becomes '...': a " in code opens a literal that the server sees
//     opened by '; inside it ' and " both read as ', so either ends it and
//     any two of them in a row are one quote inside (both are written as ').
//   - "--" starts a comment up to the end of its line (CR or LF).
//   - "/*" starts a block comment that ends at its matching "*/": block
//     comments nest ("/* a /* b */ c */" is one comment), as SQL Server and
//     PostgreSQL read them. SQLite ends a comment at the first "*/"; there
//     the rest ("c */") is a syntax error either way.
// Double quotes are replaced only in code and in literals a replaced quote
// opened; in a '...' literal and in comments they are data. Each batch is
// read from the start, as the server sees each batch alone. Dollar quotes
// and backslash escapes of some servers are not recognised.
//
// A text is read as UTF-16 code units or as UTF-8 bytes: the marks are all
// ASCII, and no byte of a UTF-8 sequence for another character is below 0x80.
#include <QtGlobal>
#include <type_traits>

namespace orn9_ado {

template <class Unit>
class BasicSqlReading {
public:
    enum Inside : unsigned char { Code, Literal, QuotedText, LineComment, BlockComment };

    Inside inside = Code;
    int depth = 0;                    // open block comments
    const Unit* opened = nullptr;     // where the literal or block comment being read began

    // Reads [p, end) on from where the reading stands. With a writable text,
    // every quote the server is to read as ' is written as ' on the way.
    template <class Ch>
    void Read(Ch* p, const Unit* end)
    {
        static_assert(std::is_same_v<std::remove_const_t<Ch>, Unit>);
        constexpr bool replace = !std::is_const_v<Ch>;
        // Kept in locals while reading, so that the compiler need not
        // assume that writing them changes the text.
        Inside state = inside;
        int open = depth;
        const Unit* begun = opened;
        while (p < end) {
            switch (state) {
            case Code:
                // Most of a script is code without any of the four marks.
                while (p < end && !isMark(*p))
                    ++p;
                if (p == end)
                    break;
                if (*p == '"') {
                    if constexpr (replace)
                        *p = '\'';
                    state = QuotedText;
                    begun = p;
                } else if (*p == '\'') {
                    state = Literal;
                    begun = p;
                } else if (p + 1 < end && p[1] == *p && *p == '-') {
                    state = LineComment;
                    ++p;
                } else if (p + 1 < end && *p == '/' && p[1] == '*') {
                    state = BlockComment;
                    begun = p;
                    open = 1;
                    ++p;
                }
                ++p;
                break;
            case Literal:
                while (p < end && *p != '\'')
                    ++p;
                if (p == end)
                    break;
                if (p + 1 < end && p[1] == '\'')
                    ++p;
                else
                    state = Code;
                ++p;
                break;
            case QuotedText:
                while (p < end && *p != '\'' && *p != '"')
                    ++p;
                if (p == end)
                    break;
                if constexpr (replace)
                    *p = '\'';
                if (p + 1 < end && (p[1] == '\'' || p[1] == '"')) {
                    ++p;
                    if constexpr (replace)
                        *p = '\'';
                } else {
                    state = Code;
                }
                ++p;
                break;
            case LineComment:
                while (p < end && *p != '\r' && *p != '\n')
                    ++p;
                if (p == end)
                    break;
                state = Code;
                ++p;
                break;
            case BlockComment:
                while (p < end && *p != '*' && *p != '/')
                    ++p;
                if (p == end)
                    break;
                if (p + 1 < end && p[0] == '*' && p[1] == '/') {
                    if (--open == 0)
                        state = Code;
                    ++p;
                } else if (p + 1 < end && p[0] == '/' && p[1] == '*') {
                    ++open;
                    ++p;
                }
                ++p;
                break;
            }
        }
        inside = state;
        depth = open;
        opened = begun;
    }

    // The end of a line read on its own (without its break): a line comment
    // ends there.
    void LineEnd()
    {
        if (inside == LineComment)
            inside = Code;
    }

private:
    static bool isMark(Unit c)
    {
        const auto u = static_cast<std::make_unsigned_t<Unit>>(c);
        return u < 0x80 && kMark[u];
    }
    static constexpr bool kMark[0x80] = {
        // '"' 34, '\'' 39, '-' 45, '/' 47
        false, false, false, false, false, false, false, false, false, false, false, false, false, false, false, false,
        false, false, false, false, false, false, false, false, false, false, false, false, false, false, false, false,
        false, false, true,  false, false, false, false, true,  false, false, false, false, false, true,  false, true,
    };
};

using SqlReading = BasicSqlReading<char16_t>;
using Utf8SqlReading = BasicSqlReading<char>;

} // namespace orn9_ado
