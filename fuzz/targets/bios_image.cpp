// The BIOS image walk: the ROM header, the PCI data structure and the
// version bytes after it, as the adapter record's BIOS version is read.
// The first byte chooses the image handed over whole, or uploaded from
// the firmware piece by piece as discovery does.
#include "FuzzDriver.h"
#include "QevLib2Discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size == 0)
    {
        return 0;
    }
    if ((Data[0] & 1) == 0)
    {
        (void)ExtractBiosVersion(Data + 1, (U32)(Size - 1));
        return 0;
    }
    FuzzAdapter *adapter = FuzzBegin(Data + 1, Size - 1);
    U32 version = 0;
    (void)GetFlashBiosVersion(gPtrLibraryExtension, &adapter->Adapter, &version);
    FuzzEnd();
    return 0;
}
