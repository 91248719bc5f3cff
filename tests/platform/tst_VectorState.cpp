// Qt's string hashing leaves the upper halves of the AVX registers set, which
// slows the SSE code of the client libraries; ClearUpperVectorState clears
// them. Read through XGETBV with ECX = 1: which register states are in use.
#include "platform/VectorState.h"
#include <QHash>
#include <QtTest>
#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

#if defined(__x86_64__)
// Bit 2: the upper halves of YMM0-15 may hold something other than zero.
bool upperHalvesInUse()
{
    unsigned lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo & 4) != 0;
}

bool canReadStateInUse()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __builtin_cpu_supports("avx") && __get_cpuid_count(0xD, 1, &a, &b, &c, &d) && (a & 4) != 0;
}
#endif

} // namespace

class tst_VectorState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clearsWhatStringHashingLeaves()
    {
#if defined(__x86_64__)
        if (!canReadStateInUse())
            QSKIP("the processor has no AVX or does not tell which states are in use");
        QHash<QString, int> names;
        names.insert(QStringLiteral("Stapel"), 1);
        if (!upperHalvesInUse())
            QSKIP("this Qt clears the upper halves after hashing");
        platform::ClearUpperVectorState();
        QVERIFY(!upperHalvesInUse());
        QCOMPARE(names.value(QStringLiteral("Stapel")), 1);
#else
        platform::ClearUpperVectorState();
        QSKIP("not an x86-64 processor");
#endif
    }
};

QTEST_GUILESS_MAIN(tst_VectorState)
#include "tst_VectorState.moc"
