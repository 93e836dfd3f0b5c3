/*
 * Controller information: discovers the adapters on the run's first call,
 * checks the index, and builds the record every table command receives.
 */
#include "ctlrinfo.h"

#include "keldru.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

// Builds the record of one controller in stages: adapter count, adapter information, two
// configuration pages and the IOC facts. The pages are optional and only set capability flags,
// while a failure in any other stage fails the whole call. On success the heap record passes to
// the caller; on failure everything allocated is freed here. The IOC status helpers ask the
// library for its last error at the moment they are called, so they belong directly after the call
// they report on.
#define MFG_PAGE_10_LENGTH ((U32)sizeof(IOC_CONFIG_PAGE_MFG_PAGE_10))
#define IOC_PAGE_6_LENGTH  ((U32)sizeof(MPI2_CONFIG_PAGE_IOC_6))
#define IOC_FACTS_LENGTH   ((U32)sizeof(MPI2_IOC_FACTS_REPLY))


// Cleared before the query, so the caller gets zeros rather than stack contents for anything the
// library does not fill in.
static QEVLIB2_IOC_STATUS LastIocStatus(void)
{
    QEVLIB2_IOC_STATUS iocStatus;
    PalMemSet(&iocStatus, 0, sizeof(iocStatus));
    PalMpiGetLastError(&iocStatus);
    return iocStatus;
}

void DebugPrintLastIocStatus(U32 debugLevel)
{
    QEVLIB2_IOC_STATUS iocStatus = LastIocStatus();
    PalDebugPrint(debugLevel, MSG_ERR_CTLRINFO_0007, PROGRAM_NAME_ERR,
                  (U32)iocStatus.IocStatus, iocStatus.IocLogInfo);
}

void PrintLastIocStatus(void)
{
    QEVLIB2_IOC_STATUS iocStatus = LastIocStatus();
    PalPrintToConsole(MSG_ERR_CTLRINFO_0007, PROGRAM_NAME_ERR, (U32)iocStatus.IocStatus, iocStatus.IocLogInfo);
}

U32 GetControllerInfo(U32 ControllerNumber, CONTROLLER_INFO **PtrPtrControllerInfo)
{
    U32 count = 0;
    ZAM_STATUS status = PalMpiGetAdapterCount(&count);
    if (status != ZAM_STATUS_SUCCESS)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: adapter count failed, QEVLIB Status = %#010x\n",
                      PROGRAM_NAME_ERR, (U32)status);
        switch (status)
        {
        case ZAM_STATUS_DISCOVERY_FAILURE:
            PalPrintToConsole("%s", MSG_ERR_CTLRINFO_0001);
            break;
        case ZAM_STATUS_ADAPTER_OUT_OF_RANGE:
            PalPrintToConsole(MSG_ERR_CTLRINFO_0002, PROGRAM_NAME_ERR);
            break;
        case ZAM_STATUS_ADAPTER_NOT_FOUND:
            PalPrintToConsole(MSG_ERR_CTLRINFO_0003, PROGRAM_NAME_ERR);
            break;
        default:
            break;
        }
        return FAILURE;
    }

    if (count == 0)
    {
        PalPrintToConsole("%s", MSG_ERR_CTLRINFO_0004);
        return FAILURE;
    }

    QEVLIB2_ADAPTER_INFO adapterInfo;
    U32 adapterInfoSize = (U32)sizeof(adapterInfo);
    PalMemSet(&adapterInfo, 0, sizeof(adapterInfo));
    status = PalMpiGetAdapterInfo(ControllerNumber, 0, &adapterInfo, &adapterInfoSize);
    if (status == ZAM_STATUS_RAID_FIRMWARE_UNKNOWN)
    {
        /* Whether the firmware runs IR could not be read, even once more:
         * no command may take its volumes for none. */
        PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: IR firmware test failed, QEVLIB Status = %#010x\n",
                      PROGRAM_NAME_ERR, (U32)status);
        PalPrintToConsole(MSG_ERR_CTLRINFO_0006, PROGRAM_NAME_ERR);
        return FAILURE;
    }
    if (status != ZAM_STATUS_SUCCESS)
    {
        PalPrintToConsole(MSG_ERR_CTLRINFO_0005, PROGRAM_NAME_ERR, (S32)ControllerNumber);
        return FAILURE;
    }

    U32 result = SUCCESS;
    IOC_CONFIG_PAGE_MFG_PAGE_10 *mfgPage10 = 0;
    MPI2_CONFIG_PAGE_IOC_6 *iocPage6 = 0;

    CONTROLLER_INFO *info = (CONTROLLER_INFO *)PalZeroAlloc((U32)sizeof(CONTROLLER_INFO));
    if (info == 0)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: out of memory for the controller record\n",
                      PROGRAM_NAME_ERR);
        result = FAILURE;
    }
    else
    {
        PalMemCpy(&info->QevLibAdapterInfo, &adapterInfo, sizeof(adapterInfo));
        info->IocNumber = ControllerNumber;

        mfgPage10 = (IOC_CONFIG_PAGE_MFG_PAGE_10 *)PalZeroAlloc(MFG_PAGE_10_LENGTH);
        iocPage6 = (MPI2_CONFIG_PAGE_IOC_6 *)PalZeroAlloc(IOC_PAGE_6_LENGTH);
        if (mfgPage10 == 0 || iocPage6 == 0)
        {
            PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: out of memory for the configuration pages\n",
                          PROGRAM_NAME_ERR);
            result = FAILURE;
        }
    }

    if (result == SUCCESS)
    {
        PTR_QEVLIB2_HANDLE adapter = &info->QevLibAdapterInfo.Handle;

        /* A missing manufacturing page 10 leaves the PI and consistency
         * check flags FALSE; it is not a failure. */
        U32 length = MFG_PAGE_10_LENGTH;
        status = PalMpiConfigGetPage(adapter, 0, MPI2_CONFIG_PAGETYPE_MANUFACTURING, 10, 0,
                                     QevLib2ConfigActionCurrent, (PU8)mfgPage10, &length);
        if (status == ZAM_STATUS_SUCCESS)
        {
            U32 flags = mfgPage10->GenericFlags0;
            info->Pi_Support = (flags & IOC_MFG10_GF0_ENABLE_PI) ? TRUE : FALSE;
            if (info->Pi_Support)
            {
                info->Pi_Mixing = (flags & IOC_MFG10_GF0_ENABLE_PI_MIXING) ? TRUE : FALSE;
            }
            info->IRCC_DISABLED = (flags & IOC_MFG10_GF0_CONSISTENCY_CHECKING_DISABLED) ? TRUE : FALSE;
        }

        /* Without IOC page 6 the controller is taken to offer no RAID level. */
        length = IOC_PAGE_6_LENGTH;
        status = PalMpiConfigGetPage(adapter, 0, MPI2_CONFIG_PAGETYPE_IOC, 6, 0,
                                     QevLib2ConfigActionCurrent, (PU8)iocPage6, &length);
        if (status == ZAM_STATUS_SUCCESS)
        {
            /* Any of RAID0, RAID1E, RAID1 or RAID10. */
            info->Raid_Support =
                (iocPage6->CapabilitiesFlags & MPI2_IOCPAGE6_CAP_FLAGS_RAID_LEVELS_MASK) ? TRUE : FALSE;
        }
        else
        {
            DebugPrintLastIocStatus(PAL_DEBUG_LEVEL_RESOURCE);
        }

        info->CtlrFamily = CONTROLLER_FAMILY_SAS;

        MPI2_IOC_FACTS_REPLY facts;
        QEVLIB2_IOC_STATUS iocStatus;
        U32 factsLength = IOC_FACTS_LENGTH;
        PalMemSet(&facts, 0, sizeof(facts));
        PalMemSet(&iocStatus, 0, sizeof(iocStatus));
        status = PalMpiGetIocFacts(adapter, &facts, &factsLength, &iocStatus);
        if (status == ZAM_STATUS_SUCCESS)
        {
            PalMemCpy(&info->IocFacts, &facts, sizeof(facts));
        }
        else
        {
            PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: IOC facts failed, IocStatus = %x\n", PROGRAM_NAME_ERR,
                          (U32)iocStatus.IocStatus);
            result = FAILURE;
        }
    }

    PalMemFree(mfgPage10);
    PalMemFree(iocPage6);

    if (result != SUCCESS)
    {
        PalPrintToConsole(MSG_ERR_CTLRINFO_0006, PROGRAM_NAME_ERR);
        PalMemFree(info);
        *PtrPtrControllerInfo = 0;
        return FAILURE;
    }

    *PtrPtrControllerInfo = info;
    return SUCCESS;
}
