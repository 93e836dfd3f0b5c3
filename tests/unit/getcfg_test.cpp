// The physical device section's sort order over both kinds of record.
#include "GetCfg.h"
#include "palutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sorts a DEVICE_LIST array with PalQSort and compareDeviceEnclosureId and checks the order when
// its entries point to two different record types. A table of places fills the records, and each
// list entry receives a record's address and a kind tag. After the sort the records are read back
// through those pointers as "enclosure:slot" text. The tag selects the cast, so it must match the
// record behind the pointer.
struct Place
{
    U8 kind;
    U16 enclosure;
    U16 slot;
};

TEST(GetCfgSort, ByEnclosureThenSlotWhateverTheRecordKind)
{
    // Enclosure and slot compare as unsigned 16-bit numbers: 0x8000 and
    // 0xFFFF sort after 2.
    const std::vector<Place> given = {
        { DEVICE_INFO_TYPE_REGDISK, 2, 0 },      { DEVICE_INFO_TYPE_PHYSDISK, 1, 5 },
        { DEVICE_INFO_TYPE_HOTSPARE, 1, 3 },     { DEVICE_INFO_TYPE_REGDISK, 0x8000, 1 },
        { DEVICE_INFO_TYPE_PHYSDISK, 0xFFFF, 0 }, { DEVICE_INFO_TYPE_REGDISK, 1, 0x8001 },
        { DEVICE_INFO_TYPE_HOTSPARE, 2, 0xFFFF },
    };
    // Slot 0x8001 is 32769; read as a signed number it would be -32767 and come before 1:3.
    const std::vector<std::string> expected = { "1:3", "1:5", "1:32769", "2:0", "2:65535", "32768:1", "65535:0" };

    // The vectors get their full size here because list keeps addresses of their elements, and
    // later growth could move the records.
    std::vector<QEVLIB2_DEVICE_INFO> devices(given.size());
    std::vector<QEVLIB2_RAID_PHYSDISK_INFO> disks(given.size());
    std::vector<DEVICE_LIST> list(given.size());
    for (size_t i = 0; i < given.size(); i++)
    {
        QEVLIB2_DRIVER_DEVICE_INFO *driver;
        // Hot spares and physical disks share the RAID record; a regular disk alone uses the
        // device record.
        if (given[i].kind == DEVICE_INFO_TYPE_REGDISK)
        {
            devices[i] = QEVLIB2_DEVICE_INFO();
            list[i].ptrDeviceInfo = &devices[i];
            driver = &devices[i].DriverDeviceInfo;
        }
        else
        {
            disks[i] = QEVLIB2_RAID_PHYSDISK_INFO();
            list[i].ptrDeviceInfo = &disks[i];
            driver = &disks[i].DriverDeviceInfo;
        }
        list[i].deviceInfoType = given[i].kind;
        driver->EnclosureNum = given[i].enclosure;
        driver->SlotNum = given[i].slot;
    }

    PalQSort(list.data(), static_cast<U32>(list.size()), sizeof(DEVICE_LIST), compareDeviceEnclosureId);

    std::vector<std::string> order;
    for (const DEVICE_LIST &entry : list)
    {
        const QEVLIB2_DRIVER_DEVICE_INFO &driver =
            entry.deviceInfoType == DEVICE_INFO_TYPE_REGDISK
                ? static_cast<const QEVLIB2_DEVICE_INFO *>(entry.ptrDeviceInfo)->DriverDeviceInfo
                : static_cast<const QEVLIB2_RAID_PHYSDISK_INFO *>(entry.ptrDeviceInfo)->DriverDeviceInfo;
        order.push_back(std::to_string(driver.EnclosureNum) + ":" + std::to_string(driver.SlotNum));
    }
    EXPECT_EQ(order, expected);
}

}  // namespace
