// Log page 0 as LOGIR reads it: the upload's entry dump, or the clear,
// which writes the page back.
#include "FuzzDriver.h"
#include "Logir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size == 0)
    {
        return 0;
    }
    FuzzAdapter *adapter = FuzzBegin(Data + 1, Size - 1);
    if (Data[0] & 1)
    {
        (void)EraseIRLog(&adapter->Controller);
    }
    else
    {
        PAL_FILE *file = PalFileOpen("/dev/null", "w", NULL);
        if (file != NULL)
        {
            (void)UploadIRLog(&adapter->Controller, file);
            PalFileClose(file);
        }
    }
    FuzzEnd();
    return 0;
}
