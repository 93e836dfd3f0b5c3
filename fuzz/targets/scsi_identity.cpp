// What a device says of itself: standard INQUIRY, VPD pages 0x00, 0x80,
// 0x83 (the designator list) and 0xB1, READ CAPACITY (10) and (16). The
// first byte chooses the reader; 0x83's designator choice also takes the
// page as it stands.
#include "FuzzDriver.h"
#include "QevLib2Discovery.h"
#include "QevLib2Scsi.h"

#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size == 0)
    {
        return 0;
    }
    const U8 choice = Data[0] % 8;
    if (choice == 7)
    {
        PU8 guid = NULL;
        U32 length = 0;
        U8 codeSet = 0;
        if (EncodeScsiPage83(NULL, Data + 1, (U32)(Size - 1), &guid, &length, &codeSet) == ZAM_STATUS_SUCCESS)
        {
            Portable_QevLib2Free(gPtrLibraryExtension, guid);
        }
        (void)VpdPageListed(Data + 1, (U32)(Size - 1), 0xB1);
        return 0;
    }
    FuzzAdapter *adapter = FuzzBegin(Data + 1, Size - 1);
    PTR_LIBRARY_EXTENSION ext = gPtrLibraryExtension;
    QEVLIB2_DRIVER_DEVICE_INFO info;
    memset(&info, 0, sizeof(info));
    info.InternalDevHandle = 0x0011;
    QEVLIB2_HANDLE *device = choice == 6 ? &adapter->Member : &adapter->Device;
    switch (choice)
    {
    case 0:
        (void)ReadStandardInquiry(ext, device, &info);
        break;
    case 1:
        ReadSerialNumber(ext, device, &info);
        break;
    case 2:
        ReadDeviceIdentifier(ext, device, &info);
        break;
    case 3:
        (void)ReadDeviceCapacity(ext, device, &info);
        break;
    case 4:
        (void)ReadDeviceCharacteristics(ext, device, &info);
        break;
    default:
    {
        // Every reader in turn, as discovery gathers a device's record.
        PTR_ADAPTER_ENTRY adapterEntry = NULL;
        PTR_DEVICE_ENTRY deviceEntry = NULL;
        if (GetAdapterEntry(ext, &adapter->Adapter, &adapterEntry) == ZAM_STATUS_SUCCESS &&
            GetDeviceEntry(ext, &adapter->Device, &deviceEntry, NULL) == ZAM_STATUS_SUCCESS)
        {
            (void)GetDeviceDriverInfo(ext, deviceEntry, adapterEntry);
        }
        break;
    }
    }
    FuzzEnd();
    return 0;
}
