// ATA IDENTIFY DEVICE as DISPLAY's FRU line reads it: SAS device page 0
// of the device, then the model number of the IDENTIFY data.
#include "FuzzDriver.h"
#include "GetCfg.h"

#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzAdapter *adapter = FuzzBegin(Data, Size);
    QEVLIB2_DRIVER_DEVICE_INFO info;
    memset(&info, 0, sizeof(info));
    info.InternalDevHandle = 0x0011;
    FuzzTake(info.inquiryData.AsBytes, sizeof(info.inquiryData.AsBytes));
    (void)HandleYORFru(&adapter->Controller, info, adapter->Device, NULL);
    FuzzEnd();
    return 0;
}
