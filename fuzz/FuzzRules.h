#pragma once
// What every fuzz target needs: a broken rule aborts, which libFuzzer records
// as a crash, and arbitrary UTF-16 (lone surrogates and NUL included) is taken
// from the fuzzer's bytes.
#include <QString>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

inline void check(bool condition, const char* rule)
{
    if (!condition) {
        std::fprintf(stderr, "rule broken: %s\n", rule);
        std::abort();
    }
}

inline QString takeText(FuzzedDataProvider& in, size_t maxUnits)
{
    const std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(2 * in.ConsumeIntegralInRange<size_t>(0, maxUnits));
    QString text(qsizetype(bytes.size() / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    return text;
}
