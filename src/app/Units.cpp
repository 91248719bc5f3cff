#include "app/Units.h"
#include "controls/browse/orn7_ColorButton.h"
#include "controls/edit/cxkelDBDateEdit.h"
#include "forms/KelForm.h"
#include "forms/Kel_ini.h"
#include "forms/kel_SHFolder.h"
#include "controls/period/orn7_EingabeVonBis.h"
#include "db/orn9_ado.h"
#include "lib/gui/kel_tools.h"
#include "lib/orn7_date.h"

namespace app {

namespace {
bool initialized = false;
}

void InitializeUnits()
{
    if (initialized)
        return;
    initialized = true;
    kel_SHFolder::Initialize();  // looks once for "Roaming.kel" next to the program
    orn7_date::Initialize();     // reference date, read with the system's date format
    cxkelDBDateEdit::Initialize(); // the extended date edit in the registry of edit kinds
    KelForm::Initialize();       // the control classes on which Enter stays Enter
    kel_tools::Initialize();     // process date format "dd.mm.yyyy", developer flag, log file
    orn7_ColorButton::Initialize();  // the custom colours every colour dialog starts with
    orn9_ado::Initialize();
}

void FinalizeUnits()
{
    if (!initialized)
        return;
    initialized = false;
    orn9_ado::Finalize();        // forgets the last batch text
    orn7_EingabeVonBis::Finalize(); // the from-to dialog, unless the application took it along
    Kel_ini::Finalize();         // releases the shared settings file object
    orn7_ColorButton::Finalize();
    KelForm::Finalize();
    cxkelDBDateEdit::Finalize();
    orn7_date::Finalize();
    kel_SHFolder::Finalize();
}

} // namespace app
