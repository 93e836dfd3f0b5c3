// The firmware's compatibility reply, for a disk, a member or a volume as
// source, with or without a candidate.
#include "FuzzDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size == 0)
    {
        return 0;
    }
    FuzzAdapter *adapter = FuzzBegin(Data + 1, Size - 1);
    QEVLIB2_HANDLE *sources[] = { &adapter->Device, &adapter->Member, &adapter->Volume, &adapter->HotSpare };
    QEVLIB2_RAID_COMPATIBILITY_REQUEST request;
    request.PtrSourceDeviceHandle = sources[Data[0] & 3];
    request.PtrCandidateDeviceHandle = sources[(Data[0] >> 2) & 3];
    request.ReportSourceInfo = (Data[0] & 0x10) ? TRUE : FALSE;
    QEVLIB2_RAID_COMPATIBILITY_REPLY reply;
    (void)QevLib2CheckRaidCompatibility(&adapter->Adapter, &request, &reply);
    FuzzEnd();
    return 0;
}
