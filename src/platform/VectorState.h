#pragma once
// Qt 6.4 hashes a QString (every QHash and QSet of strings, in Qt's own code
// too) with 256-bit AES instructions and returns without clearing the upper
// halves of the vector registers. While they stay set, the SSE instructions
// of code built for plain x86-64 (SQLite, libpq, parts of glibc) run slower,
// since each merges with them: a run of small SQLite batches took several
// per cent more processor time for it. Called before a client library gets
// to work.
namespace platform {

// Clears the upper halves of the AVX registers where the processor has
// them (VZEROUPPER); elsewhere it does nothing. Values in the lower 128 bits
// are kept, so it is safe between any two calls.
void ClearUpperVectorState();

} // namespace platform
