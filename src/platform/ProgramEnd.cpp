/*
 * Turns the exit request into a thrown ProgramTermination that carries the code.
 */
#include "platform/ProgramEnd.h"

namespace platform {

void TerminateProgram(int exitCode)
{
    throw ProgramTermination(exitCode);
}

} // namespace platform
