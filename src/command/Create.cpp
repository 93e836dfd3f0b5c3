/*
 * CREATE module: checks the command's arguments, asks for confirmation,
 * resolves the disks and hands the creation request to the library, which
 * checks the disks and creates the volume. Every refusal the library
 * explains is printed with its description.
 */
#include "Create.h"
#include "keldru_errmessages.h"

#include "Confirm.h"
#include "Errors.h"
#include "QevLib2.h"
#include "SasEncl.h"
#include "ctlrinfo.h"
#include "keldru.h"
#include "mpi2_cnfg.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

/* The volume name, terminator included. */
#define VOLUME_NAME_SIZE      16
/* The first argument after the size: the disks start here. */
#define FIRST_DISK_ARGUMENT   5

static const CHAR createWarning0Msg[] = "You are about to create an IR volume. \n\n";
static const CHAR createmaxWarning0Msg[] =
    "WARNING: You are creating a volume with size other than 'MAX'.\n"
    "         Do you want to continue with volume creation (YES/NO)? ";

U8 MinDrivesRAID0;
U8 MaxDrivesRAID0;
U8 MinDrivesRAID1;
U8 MaxDrivesRAID1;
U8 MinDrivesRAID1E;
U8 MaxDrivesRAID1E;
U8 MinDrivesRAID10;
U8 MaxDrivesRAID10;

void PrintUsageCreate(void)
{
    PalPrintToConsole("%s", USAGE_CREATE);
    PalPrintToConsole("%s", "\n");
}

void SetDefaultValues(void)
{
    MinDrivesRAID0 = 1;
    MaxDrivesRAID0 = 10;
    MinDrivesRAID1 = 1;
    MaxDrivesRAID1 = 2;
    MinDrivesRAID1E = 3;
    MaxDrivesRAID1E = 10;
    MinDrivesRAID10 = 4;
    MaxDrivesRAID10 = 10;
}

void PopulateIRStaticData(CONTROLLER_INFO *PtrControllerInfo)
{
    U32 length = (U32)sizeof(MPI2_CONFIG_PAGE_IOC_6);
    MPI2_CONFIG_PAGE_IOC_6 *page = (MPI2_CONFIG_PAGE_IOC_6 *)PalZeroAlloc(length);
    if (page == 0)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: out of memory for IOC page 6\n", PROGRAM_NAME_ERR);
        SetDefaultValues();
        return;
    }

    ZAM_STATUS status = PalMpiConfigGetPage(&PtrControllerInfo->QevLibAdapterInfo.Handle, 0,
                                            MPI2_CONFIG_PAGETYPE_IOC, 6, 0, QevLib2ConfigActionCurrent,
                                            (PU8)page, &length);
    if (status != ZAM_STATUS_SUCCESS)
    {
        /* The limits the firmware would give are not known; the defaults
         * stand in and the library checks the disks again. */
        PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: IOC page 6 read failed, QEVLIB Status = %#010x\n",
                      PROGRAM_NAME_ERR,
                      (U32)status);
        DebugPrintLastIocStatus(PAL_DEBUG_LEVEL_RESOURCE);
        SetDefaultValues();
    }
    else
    {
        MinDrivesRAID0 = page->MinDrivesRAID0;
        MaxDrivesRAID0 = page->MaxDrivesRAID0;
        MinDrivesRAID1 = page->MinDrivesRAID1;
        MaxDrivesRAID1 = page->MaxDrivesRAID1;
        MinDrivesRAID1E = page->MinDrivesRAID1E;
        MaxDrivesRAID1E = page->MaxDrivesRAID1E;
        MinDrivesRAID10 = page->MinDrivesRAID10;
        MaxDrivesRAID10 = page->MaxDrivesRAID10;
    }
    PalMemFree(page);
}

/* One row per volume-type word. RAID10 is asked for as a RAID1E volume
 * presented as RAID10, and bound by the RAID1E limits. */
typedef struct _CREATE_VOLUME_TYPE
{
    const CHAR *Word;
    QEVLIB2_RAID_VOLUME_TYPE VolumeType;
    const U8 *MinDrives;
    const U8 *MaxDrives;
    BOOLEAN SimulatedRaid10;
} CREATE_VOLUME_TYPE;

static const CREATE_VOLUME_TYPE VolumeTypes[] =
{
    { "raid0",  QevLib2RaidVolumeTypeRaid0,  &MinDrivesRAID0,  &MaxDrivesRAID0,  FALSE },
    { "raid1",  QevLib2RaidVolumeTypeRaid1,  &MinDrivesRAID1,  &MaxDrivesRAID1,  FALSE },
    { "raid1e", QevLib2RaidVolumeTypeRaid1E, &MinDrivesRAID1E, &MaxDrivesRAID1E, FALSE },
    { "raid10", QevLib2RaidVolumeTypeRaid1E, &MinDrivesRAID1E, &MaxDrivesRAID1E, TRUE },
};

static const CREATE_VOLUME_TYPE *FindVolumeType(const CHAR *word)
{
    for (U32 i = 0; i < sizeof(VolumeTypes) / sizeof(VolumeTypes[0]); i++)
    {
        if (PalStricmp(VolumeTypes[i].Word, word))
        {
            return &VolumeTypes[i];
        }
    }
    return 0;
}

static BOOLEAN HasColon(const CHAR *text)
{
    for (; *text != '\0'; text++)
    {
        if (*text == ':')
        {
            return TRUE;
        }
    }
    return FALSE;
}

/* An entry is left out when its code is the one before it, and when it
 * or the one before it is the incompatibility code. */
static BOOLEAN RepeatsForCreate(const QEVLIB2_RAID_COMMAND_STATUS_ENTRY *previous,
                                const QEVLIB2_RAID_COMMAND_STATUS_ENTRY *current)
{
    return (current->StatusValue == previous->StatusValue ||
            current->StatusValue == QevLib2RCSIncompatibleDriveFound ||
            previous->StatusValue == QevLib2RCSIncompatibleDriveFound) ? TRUE : FALSE;
}

void PrintCreateRefusalReasons(const QEVLIB2_RAID_COMMAND_STATUS *commandStatus)
{
    PrintRefusalReasons(commandStatus, RepeatsForCreate);
}

/* Resolves each disk argument to its device record, in command-line order,
 * into devices[]; FAILURE after the message of the first that fails. */
static U32 ResolveDisks(CONTROLLER_INFO *PtrControllerInfo, CHAR **Argv, U32 diskCount,
                        PTR_QEVLIB2_DEVICE_INFO *devices)
{
    for (U32 i = 0; i < diskCount; i++)
    {
        const CHAR *argument = Argv[FIRST_DISK_ARGUMENT + i];
        PTR_QEVLIB2_DEVICE_INFO device =
            (PTR_QEVLIB2_DEVICE_INFO)PalZeroAlloc((U32)sizeof(QEVLIB2_DEVICE_INFO));
        if (device == 0)
        {
            PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, MSG_ERR_CREATE_0011, PROGRAM_NAME_ERR);
            return FAILURE;
        }
        /* Owned by the array from here on, released by the caller. */
        devices[i] = device;

        if (GetDeviceInfoFromEncBayNum(PtrControllerInfo, argument, device,
                                       (U32)sizeof(QEVLIB2_DEVICE_INFO)) != SUCCESS)
        {
            PalPrintToConsole(MSG_ERR_CREATE_0012, PROGRAM_NAME_ERR, argument);
            return FAILURE;
        }
        U8 peripheralType = device->DriverDeviceInfo.inquiryData.AsBytes[0] & QEVLIB2_INQUIRY_DEVICE_TYPE_MASK;
        if (peripheralType == Qevlib2DeviceTypeSMRDisk)
        {
            PalPrintToConsole(MSG_ERR_CREATE_0013, PROGRAM_NAME_ERR, argument);
            return FAILURE;
        }
    }
    return SUCCESS;
}

/* The request exactly as CREATE asks: the firmware's default settings,
 * background and low-level initialisation, commit when every check
 * passes. */
static void FillCreateRequest(PTR_QEVLIB2_RAID_CREATE_REQUEST request, const CREATE_VOLUME_TYPE *type,
                              U32 diskCount, ZAM_UINT64 maxLba, const CHAR *volumeName,
                              BOOLEAN enablePI, PTR_QEVLIB2_DEVICE_INFO *devices)
{
    PalMemSet(request, 0, (U32)sizeof(*request));
    request->Size = (U32)sizeof(*request);
    request->CommitAction = TRUE;
    request->VolumeType = type->VolumeType;
    request->NumPhysDisks = (U8)diskCount;
    request->StartBackgroundInit = TRUE;
    request->LowLevelInit = TRUE;
    request->UseDefaultSettings = TRUE;
    request->MigrateData = FALSE;
    request->ProductIdSuffixEnable = FALSE;
    request->AutoConfigHotSwap = FALSE;
    request->WriteCachingEnable = FALSE;
    request->HotSparePool = 0;
    request->DataScrubDuration = 0;
    request->ResyncRate = 0;
    request->StripeSize = 0;
    /* The byte address of the volume's last 512-byte block; 0 for MAX. */
    request->VolumeMaxLba = maxLba * 512;
    PalStrncpy(request->VolumeName, volumeName, (U32)sizeof(request->VolumeName));
    request->SimulatedRaid10 = type->SimulatedRaid10;
    request->EnablePI = enablePI;

    for (U32 i = 0; i < diskCount; i++)
    {
        PTR_QEVLIB2_PHYS_DISK_ENTRY entry = &request->PhysDisk[i];
        entry->Size = (U32)sizeof(*entry);
        entry->PhysDiskHandle = devices[i]->Handle;
        entry->PhysDiskNum = 0;
        entry->RAIDSetNum = 0;
        if (type->VolumeType == QevLib2RaidVolumeTypeRaid1)
        {
            entry->PhysDiskMap = (i == 0) ? MPI2_RAIDVOL0_PHYSDISK_PRIMARY
                               : (i == 1) ? MPI2_RAIDVOL0_PHYSDISK_SECONDARY : 0;
        }
        else
        {
            entry->PhysDiskMap = (U8)i;
        }
    }
    request->CommandStatus.Size = (U32)sizeof(request->CommandStatus);
}

/* Steps after the disks are counted and the memory is held: resolution,
 * the request, the non-MAX question, the creation and its report. */
static U32 CreateVolume(CONTROLLER_INFO *PtrControllerInfo, CHAR **Argv, const CREATE_VOLUME_TYPE *type,
                        U32 diskCount, ZAM_UINT64 maxLba, const CHAR *volumeName, BOOLEAN enablePI,
                        BOOLEAN prompt, PTR_QEVLIB2_DEVICE_INFO *devices,
                        PTR_QEVLIB2_RAID_CREATE_REQUEST request)
{
    if (ResolveDisks(PtrControllerInfo, Argv, diskCount, devices) != SUCCESS)
    {
        return FAILURE;
    }

    FillCreateRequest(request, type, diskCount, maxLba, volumeName, enablePI, devices);

    if (PtrControllerInfo->RaidVolumeInfo.SizeSpecified && prompt)
    {
        if (!ConfirmProceed(createmaxWarning0Msg))
        {
            return FAILURE;
        }
    }

    PalPrintToConsole("%s", MSG_INFO_KELDRU_WAIT);
    QEVLIB2_HANDLE volumeHandle = 0;
    ZAM_STATUS status = PalMpiCreateRaidVolume(&PtrControllerInfo->QevLibAdapterInfo.Handle,
                                               (PTR_QEVLIB2_HANDLE *)devices, &volumeHandle, request);
    if (status == ZAM_STATUS_SUCCESS)
    {
        PalPrintToConsole(MSG_INFO_CREATE_0002, PROGRAM_NAME_ERR);
        return SUCCESS;
    }

    PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: volume creation failed, QEVLIB Status = %#010x\n", PROGRAM_NAME_ERR,
                  (U32)status);
    QEVLIB2_IOC_STATUS iocStatus;
    PalMemSet(&iocStatus, 0, (U32)sizeof(iocStatus));
    PalMpiGetLastError(&iocStatus);
    PalPrintToConsole(MSG_ERR_CREATE_0014, PROGRAM_NAME_ERR, (U32)iocStatus.IocStatus, iocStatus.IocLogInfo);
    PrintCreateRefusalReasons(&request->CommandStatus);
    PalPrintToConsole(MSG_ERR_CREATE_0010, PROGRAM_NAME_ERR);
    return FAILURE;
}

/* The argument vector without every parameter (from the third word on)
 * that is "noprompt" in any case, into Words; the positions past the words
 * kept, up to Argc, hold empty texts, so the type and size positions can
 * always be read. Returns the count of the words kept. */
static U32 WordsWithoutNoprompt(U32 Argc, CHAR **Argv, CHAR **Words)
{
    static CHAR empty[] = "";
    U32 kept = 0;
    for (U32 i = 0; i < Argc; i++)
    {
        if (i < 3 || !PalStricmp(Argv[i], "noprompt"))
        {
            Words[kept++] = Argv[i];
        }
    }
    for (U32 i = kept; i < Argc; i++)
    {
        Words[i] = empty;
    }
    return kept;
}

/* CREATE from its words, noprompt left out: type, size, disks, then an
 * optional name and EnablePI, taken from the end. */
static U32 CreateFromWords(CONTROLLER_INFO *PtrControllerInfo, U32 argc, CHAR **Argv, BOOLEAN prompt)
{
    RAID_VOL_INFO *volumeInfo = &PtrControllerInfo->RaidVolumeInfo;

    BOOLEAN enablePI = FALSE;
    if (PalStricmp(Argv[argc - 1], "EnablePI"))
    {
        enablePI = TRUE;
        argc--;
    }

    CHAR volumeName[VOLUME_NAME_SIZE];
    PalMemSet(volumeName, 0, (U32)sizeof(volumeName));
    if (!HasColon(Argv[argc - 1]))
    {
        if (PalStrlen(Argv[argc - 1]) > VOLUME_NAME_SIZE - 1)
        {
            PalPrintToConsole("%s", MSG_ERR_CREATE_0002);
            return FAILURE;
        }
        PalStrcpy(volumeName, Argv[argc - 1]);
        argc--;
    }

    const CREATE_VOLUME_TYPE *type = FindVolumeType(Argv[3]);
    if (type == 0)
    {
        PalPrintToConsole(MSG_ERR_CREATE_0003, PROGRAM_NAME_ERR, Argv[3]);
        PrintUsageCreate();
        return FAILURE;
    }
    volumeInfo->RaidVolType = (U8)type->VolumeType;

    const CHAR *sizeText = Argv[4];
    if (PalIsAlpha(sizeText[0]))
    {
        if (!PalStricmp(sizeText, "max"))
        {
            PalPrintToConsole(MSG_ERR_CREATE_0004, PROGRAM_NAME_ERR);
            PrintUsageCreate();
            return FAILURE;
        }
        volumeInfo->SizeSpecified = 0;
        volumeInfo->RequestedVolumeSize = 0xFFFFFFFF;
    }
    else
    {
        U32 megabytes = 0;
        if (!PalStrtoU32(sizeText, &megabytes))
        {
            PalPrintToConsole(MSG_ERR_CREATE_0005, PROGRAM_NAME_ERR, sizeText);
            PrintUsageCreate();
            return FAILURE;
        }
        volumeInfo->SizeSpecified = 1;
        volumeInfo->RequestedVolumeSize = megabytes;
    }

    volumeInfo->ActionDataWord = 0;
    PopulateIRStaticData(PtrControllerInfo);

    /* The drops can leave fewer arguments than the size word needs; such a
     * count is no disk at all. The request holds at most ten disks,
     * whatever IOC page 6 allows. */
    S32 disks = (S32)argc - FIRST_DISK_ARGUMENT;
    U32 minDrives = *type->MinDrives;
    U32 maxDrives = *type->MaxDrives;
    if (disks < 1 || disks > QEVLIB2_MAX_PHYS_DISKS || (U32)disks < minDrives || (U32)disks > maxDrives)
    {
        PalPrintToConsole(MSG_ERR_CREATE_0006, PROGRAM_NAME_ERR);
        PrintUsageCreate();
        return FAILURE;
    }
    U32 diskCount = (U32)disks;

    if (type->SimulatedRaid10 && (diskCount % 2) != 0)
    {
        PalPrintToConsole(MSG_ERR_CREATE_0007, PROGRAM_NAME_ERR);
        return FAILURE;
    }

    U32 deviceCount = 0;
    ZAM_STATUS status = PalMpiGetDeviceCount(&PtrControllerInfo->QevLibAdapterInfo.Handle, &deviceCount);
    BOOLEAN countFailed = (status != ZAM_STATUS_SUCCESS) ? TRUE : FALSE;
    if (countFailed)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: device count failed, QEVLIB Status = %#010x\n", PROGRAM_NAME_ERR,
                      (U32)status);
        DebugPrintLastIocStatus(PAL_DEBUG_LEVEL_RESOURCE);
    }
    if (deviceCount == 0)
    {
        PalPrintToConsole(MSG_ERR_CREATE_0008, PROGRAM_NAME_ERR);
        return FAILURE;
    }
    if (diskCount > deviceCount)
    {
        PalPrintToConsole(MSG_ERR_CREATE_0009, PROGRAM_NAME_ERR);
        return FAILURE;
    }
    if (countFailed)
    {
        PalPrintToConsole(MSG_ERR_CREATE_0010, PROGRAM_NAME_ERR);
        return FAILURE;
    }

    /* 512-byte blocks, in 64 bits before the multiply. */
    ZAM_UINT64 maxLba = 0;
    if (volumeInfo->SizeSpecified)
    {
        maxLba = (ZAM_UINT64)volumeInfo->RequestedVolumeSize * 2048 - 1;
    }

    PTR_QEVLIB2_DEVICE_INFO *devices =
        (PTR_QEVLIB2_DEVICE_INFO *)PalZeroAlloc((U32)(diskCount * sizeof(PTR_QEVLIB2_DEVICE_INFO)));
    PTR_QEVLIB2_RAID_CREATE_REQUEST request =
        (PTR_QEVLIB2_RAID_CREATE_REQUEST)PalZeroAlloc((U32)sizeof(QEVLIB2_RAID_CREATE_REQUEST));
    U32 result = FAILURE;
    if (devices == 0 || request == 0)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, MSG_ERR_CREATE_0011, PROGRAM_NAME_ERR);
    }
    else
    {
        result = CreateVolume(PtrControllerInfo, Argv, type, diskCount, maxLba, volumeName, enablePI, prompt,
                              devices, request);
    }

    if (devices != 0)
    {
        for (U32 i = 0; i < diskCount; i++)
        {
            PalMemFree(devices[i]);
        }
    }
    PalMemFree(devices);
    PalMemFree(request);
    return result;
}

U32 CmndCreate(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags)
{
    if (Argc <= FIRST_DISK_ARGUMENT)
    {
        PalPrintToConsole(MSG_ERR_CREATE_0001, PROGRAM_NAME_ERR);
        PrintUsageCreate();
        return FAILURE;
    }

    BOOLEAN prompt = (CommandFlags & CMD_FLAG_PROMPTREQUIRED) ? FALSE : TRUE;
    if (prompt)
    {
        PalPrintToConsole("%s", createWarning0Msg);
        if (!ConfirmDataLoss())
        {
            return FAILURE;
        }
    }

    /* The parameters without the word noprompt, wherever it stands. */
    CHAR **words = (CHAR **)PalZeroAlloc((Argc + 1) * (U32)sizeof(CHAR *));
    if (words == 0)
    {
        PalPrintToConsole(MSG_ERR_KELDRU_NO_RESOURCES, PROGRAM_NAME_ERR);
        return FAILURE;
    }
    U32 count = WordsWithoutNoprompt(Argc, Argv, words);
    U32 result = CreateFromWords(PtrControllerInfo, count, words, prompt);
    PalMemFree(words);
    return result;
}

