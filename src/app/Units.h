#pragma once
// The start-up and finalisation of the library's units. Units with visible
// effects at start run in a fixed order (the folder marker, the reference date,
// the tools with the process date format and the developer flag), so nothing
// depends on the order of static initialisers; the finalisation runs in reverse.

namespace app {

void InitializeUnits();
void FinalizeUnits();

} // namespace app
