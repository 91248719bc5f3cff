/*
 * Finds line breaks in decoded UTF-16 text and in raw bytes, and cuts a text into lines. Where
 * SSE2 is available, each NextLineBreak tests a block of characters at once and leaves the tail to
 * a plain loop. NextLine builds on the UTF-16 version and moves pos past the break it finds.
 */
#include "platform/TextLines.h"
#include <QtAlgorithms>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

const char16_t* NextLineBreak(const char16_t* p, const char16_t* const end)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    for (; end - p >= 8; p += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // movemask takes bytes, so every matching 16-bit character sets two adjacent bits: a CR at
        // character 3 sets bits 6 and 7, and the trailing-zero count 6 halved gives 3.
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chars, lf), _mm_cmpeq_epi16(chars, cr)));
        if (mask)
            return p + qCountTrailingZeroBits(unsigned(mask)) / 2;
    }
#endif
    // This handles the last fewer than eight characters, or the whole range when SSE2 is missing.
    while (p < end && *p != u'\n' && *p != u'\r')
        ++p;
    return p;
}

const char* NextLineBreak(const char* p, const char* const end)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (mask)
            return p + qCountTrailingZeroBits(unsigned(mask));
    }
#endif
    while (p < end && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

QStringView NextLine(QStringView text, qsizetype& pos)
{
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + text.size();
    const char16_t* const start = begin + pos;
    const char16_t* p = NextLineBreak(start, end);
    const QStringView line(start, p - start);
    if (p < end)
        p += (*p == u'\r' && p + 1 < end && p[1] == u'\n') ? 2 : 1;
    pos = p - begin;
    return line;
}

} // namespace platform
