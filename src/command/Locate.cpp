/*
 * LOCATE module: the locate indicator of a drive slot, switched through
 * two requests of the enclosure processor (SEP), a read of the slot's
 * status and a write of the new status, sent through the library's MPI
 * passthrough.
 */
#include "Locate.h"
#include "keldru_errmessages.h"

#include "QevLib2.h"
#include "SasEncl.h"
#include "ctlrinfo.h"
#include "keldru.h"
#include "mpi2.h"
#include "mpi2_sas.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

static const CHAR defaultLocateUsage[] =
    "  keldru <controller #> LOCATE <Encl:Bay> <Action> [Wait [Time]]\n"
    "    where <controller #> is:\n"
    "      A controller number between 0 and 255.\n"
    "    where <Encl:Bay> is:\n"
    "      A valid Enclosure and Bay pair to identify \n"
    "      the drive\n"
    "    where <Action> is:\n"
    "      ON   -  turn ON the drives LED \n"
    "      OFF  -  turn OFF the drives LED \n"
    "    where [Wait [Time]] is: \n"
    "      Minimum time location indicator blink for a particular drive\n"
    "\t   optional option, valid only for ON action\n"
    "      Time -  Waiting time between 1 to 60 seconds\n"
    "      \n";

static void PrintUsageLocate(void)
{
    PalPrintToConsole("%s\n", defaultLocateUsage);
}

void PrepareSepRequest(CONTROLLER_INFO *PtrControllerInfo, U8 Action, U32 Encl, U32 Bay, U32 SlotStatus,
                       MPI2_SEP_REQUEST *PtrRequest, MPI2_SEP_REPLY *PtrReply, QEVLIB2_IOCTL_REQUEST *PtrIoctl)
{
    PalMemSet(PtrRequest, 0, sizeof(*PtrRequest));
    PtrRequest->Function = MPI2_FUNCTION_SCSI_ENCLOSURE_PROCESSOR;
    PtrRequest->Action = Action;
    PtrRequest->Flags = MPI2_SEP_REQ_FLAGS_ENCLOSURE_SLOT_ADDRESS;
    PtrRequest->SlotStatus = SlotStatus;
    PtrRequest->Slot = (U16)Bay;
    PtrRequest->EnclosureHandle = (U16)Encl;

    PalMemSet(PtrReply, 0, sizeof(*PtrReply));

    /* The driver's default timeout; no SGL offset. */
    (void)PalMpiPrepareMpiRequest(PtrIoctl, PtrControllerInfo->QevLibAdapterInfo.Handle, PtrRequest,
                                  (U32)sizeof(*PtrRequest), PtrReply, (U32)sizeof(*PtrReply), 0, 0);
}

/* Sends one SEP request for the slot, addressed by enclosure and slot, and
 * fills *PtrReply. The transport's status is returned; the reply's IOC
 * status, masked, is left in *PtrIocStatus. */
static ZAM_STATUS SendSepRequest(CONTROLLER_INFO *PtrControllerInfo, U8 Action, U32 Encl, U32 Bay,
                                 U32 SlotStatus, MPI2_SEP_REPLY *PtrReply, U32 *PtrIocStatus)
{
    MPI2_SEP_REQUEST request;
    QEVLIB2_IOCTL_REQUEST ioctl;
    PrepareSepRequest(PtrControllerInfo, Action, Encl, Bay, SlotStatus, &request, PtrReply, &ioctl);

    ZAM_STATUS status = QevLib2MpiPassThrough(&ioctl);
    *PtrIocStatus = ioctl.IocStatus.IocStatus & MPI2_IOCSTATUS_MASK;
    return status;
}

static void PrintLastIocStatusDecimal(void)
{
    QEVLIB2_IOC_STATUS iocStatus;

    PalMemSet(&iocStatus, 0, sizeof(iocStatus));
    PalMpiGetLastError(&iocStatus);
    PalPrintToConsole(MSG_ERR_LOCATE_0008, PROGRAM_NAME_ERR, (S32)iocStatus.IocStatus,
                      (S32)iocStatus.IocLogInfo);
}

U32 LocateDrive(CONTROLLER_INFO *PtrControllerInfo, U32 Encl, U32 Bay, U32 Action)
{
    MPI2_SEP_REPLY reply;
    U32 iocStatus = 0;

    ZAM_STATUS status = SendSepRequest(PtrControllerInfo, MPI2_SEP_REQ_ACTION_READ_STATUS, Encl, Bay, 0,
                                       &reply, &iocStatus);
    if (status != ZAM_STATUS_SUCCESS)
    {
        PalPrintToConsole(MSG_ERR_LOCATE_0007, PROGRAM_NAME_ERR);
        return FAILURE;
    }
    if (iocStatus != MPI2_IOCSTATUS_SUCCESS)
    {
        PrintLastIocStatusDecimal();
        PalPrintToConsole(MSG_ERR_LOCATE_0009, PROGRAM_NAME_ERR);
        return FAILURE;
    }

    U32 slotStatus = reply.SlotStatus;
    PalDebugPrint(PAL_DEBUG_LEVEL_PROGRESS, "SlotStatus from SEP read = 0x%X.\n", slotStatus);

    /* An enclosure processor reports the identify request while the
     * indicator is on; OFF must clear it, or writing back what was read
     * would leave the indicator lit. */
    if (Action == LOCATE_ACTION_ON)
    {
        slotStatus |= MPI2_SEP_REQ_SLOTSTATUS_IDENTIFY_REQUEST;
    }
    else
    {
        slotStatus &= ~(U32)MPI2_SEP_REQ_SLOTSTATUS_IDENTIFY_REQUEST;
    }

    status = SendSepRequest(PtrControllerInfo, MPI2_SEP_REQ_ACTION_WRITE_STATUS, Encl, Bay, slotStatus,
                            &reply, &iocStatus);
    if (status != ZAM_STATUS_SUCCESS)
    {
        PalPrintToConsole(MSG_ERR_LOCATE_0010, PROGRAM_NAME_ERR);
        return FAILURE;
    }
    if (iocStatus != MPI2_IOCSTATUS_SUCCESS)
    {
        PrintLastIocStatusDecimal();
        PalPrintToConsole(MSG_ERR_LOCATE_0011, PROGRAM_NAME_ERR);
        return FAILURE;
    }

    PalPrintToConsole(MSG_INFO_LOCATE_0001, PROGRAM_NAME_ERR);
    return SUCCESS;
}

/* TRUE when the slot holds a bare disk, a volume member or a hot spare;
 * *PtrNoMemory tells a failed allocation apart. */
static BOOLEAN SlotHoldsDrive(CONTROLLER_INFO *PtrControllerInfo, const CHAR *EnclBay, BOOLEAN *PtrNoMemory)
{
    PTR_QEVLIB2_DEVICE_INFO device = (PTR_QEVLIB2_DEVICE_INFO)PalZeroAlloc(sizeof(QEVLIB2_DEVICE_INFO));
    PTR_QEVLIB2_RAID_PHYSDISK_INFO physDisk =
        (PTR_QEVLIB2_RAID_PHYSDISK_INFO)PalZeroAlloc(sizeof(QEVLIB2_RAID_PHYSDISK_INFO));
    BOOLEAN found = FALSE;

    *PtrNoMemory = (device == 0 || physDisk == 0) ? TRUE : FALSE;
    if (!*PtrNoMemory)
    {
        found = (GetDeviceInfoFromEncBayNum(PtrControllerInfo, EnclBay, device, sizeof(*device)) == SUCCESS ||
                 GetPhysDiskInfoFromEncBayNum(PtrControllerInfo, EnclBay, physDisk, sizeof(*physDisk)) == SUCCESS ||
                 GetHotSpareInfoFromEncBayNum(PtrControllerInfo, EnclBay, physDisk, sizeof(*physDisk)) == SUCCESS)
                    ? TRUE
                    : FALSE;
    }

    PalMemFree(physDisk);
    PalMemFree(device);
    return found;
}

/* No wait at all, a wait for a key (0), or seconds to wait. */
#define LOCATE_NO_WAIT  0xFFFFFFFFu

U32 CmndLocate(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags)
{
    U32 encl = 0;
    U32 bay = 0;
    U32 action = LOCATE_ACTION_OFF;
    U32 waitTime = LOCATE_NO_WAIT;
    BOOLEAN noMemory = FALSE;

    (void)CommandFlags;

    if (Argc < 5 || Argc > 7)
    {
        PrintUsageLocate();
        return FAILURE;
    }

    if (GetEnclBayNum(PtrControllerInfo, Argv[3], TRUE, &encl, &bay) != SUCCESS)
    {
        PalPrintToConsole(MSG_ERR_LOCATE_0001, PROGRAM_NAME_ERR);
        PrintUsageLocate();
        return FAILURE;
    }

    if (PalStricmp(Argv[4], "ON"))
    {
        action = LOCATE_ACTION_ON;
    }
    else if (!PalStricmp(Argv[4], "OFF"))
    {
        PalPrintToConsole(MSG_ERR_LOCATE_0002, PROGRAM_NAME_ERR);
        PrintUsageLocate();
        return FAILURE;
    }

    if (!SlotHoldsDrive(PtrControllerInfo, Argv[3], &noMemory))
    {
        if (noMemory)
        {
            PalPrintToConsole(MSG_ERR_KELDRU_NO_RESOURCES, PROGRAM_NAME_ERR);
        }
        else
        {
            PalPrintToConsole(MSG_ERR_LOCATE_0004, PROGRAM_NAME_ERR, Argv[3]);
        }
        return FAILURE;
    }

    if (Argc > 5)
    {
        if (action == LOCATE_ACTION_OFF || !PalStricmp(Argv[5], "WAIT"))
        {
            PalPrintToConsole(MSG_ERR_LOCATE_0005, PROGRAM_NAME_ERR);
            PrintUsageLocate();
            return FAILURE;
        }
        waitTime = 0;
        if (Argc > 6 && (!PalStrtoU32(Argv[6], &waitTime) || waitTime > LOCATE_MAX_WAIT_SECONDS))
        {
            PalPrintToConsole(MSG_ERR_LOCATE_0006, PROGRAM_NAME_ERR);
            PrintUsageLocate();
            return FAILURE;
        }
    }

    if (LocateDrive(PtrControllerInfo, encl, bay, action) != SUCCESS)
    {
        return FAILURE;
    }

    if (waitTime == 0)
    {
        /* The indicator stays as set; any key, or the end of input, ends
         * the wait. */
        PalPrintToConsole("%s", MSG_INFO_LOCATE_0002);
        (void)PalGetAnyKey();
        return SUCCESS;
    }

    if (waitTime != LOCATE_NO_WAIT)
    {
        PalDelay(waitTime);
        return LocateDrive(PtrControllerInfo, encl, bay, LOCATE_ACTION_OFF);
    }

    return SUCCESS;
}
