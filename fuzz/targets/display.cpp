// DISPLAY whole, as a user runs it: the controller section (IOC page 1),
// the volumes with BIOS page 2's boot choices, the devices and the
// enclosures.
#include "FuzzDriver.h"
#include "GetCfg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzAdapter *adapter = FuzzBegin(Data, Size);
    CHAR program[] = "keldru";
    CHAR index[] = "0";
    CHAR command[] = "DISPLAY";
    CHAR *argv[] = { program, index, command, NULL };
    (void)CmndGetconfig(&adapter->Controller, 3, argv, 0);
    FuzzEnd();
    return 0;
}
