/*
 * The controller information record: built once per run for the selected
 * controller before its command runs, and handed to the command's handler.
 */
#ifndef CTLRINFO_H
#define CTLRINFO_H

#include "mytypes.h"
#include "QevLib2.h"
#include "mpi2_ioc.h"
#include "mpi2_cnfg.h"

#define CONTROLLER_FAMILY_SAS  1

/* CREATE's working area. */
typedef struct _RAID_VOL_INFO
{
    U8  PrimaryID;
    U8  SecondaryID;
    U8  HotSpareID;
    U8  HotSparePool;
    U8  RaidVolType;            /* a QEVLIB2_RAID_VOLUME_TYPE value */
    U8  SizeSpecified;          /* 1: a size in MB was given; 0: MAX */
    U32 RequestedVolumeSize;    /* MB; all ones for MAX */
    U32 ActualVolumeSize;
    U32 StripSize;
    U32 ActionDataWord;
} RAID_VOL_INFO, *PTR_RAID_VOL_INFO;

struct _CONTROLLER_INFO
{
    U8      CtlrFamily;
    BOOLEAN Pi_Support;
    BOOLEAN Pi_Mixing;
    BOOLEAN Raid_Support;
    BOOLEAN IRCC_DISABLED;
    U8      Reserved[3];
    U32     IocNumber;
    QEVLIB2_ADAPTER_INFO  QevLibAdapterInfo;
    MPI2_IOC_FACTS_REPLY  IocFacts;
    MPI2_PORT_FACTS_REPLY PortFacts;
    U32     NumRAIDCandidates;
    RAID_VOL_INFO RaidVolumeInfo;
};
typedef struct _CONTROLLER_INFO CONTROLLER_INFO;

#define MSG_ERR_CTLRINFO_0001 "KELDRU: Discovery Error.\n"
#define MSG_ERR_CTLRINFO_0002 "%s: Controller specified is out of range!\n"
#define MSG_ERR_CTLRINFO_0003 "%s: Controller specified is not found!\n"
#define MSG_ERR_CTLRINFO_0004 "KELDRU: No Controllers Found.\n"
#define MSG_ERR_CTLRINFO_0005 "%s: Controller with index %d not found!\n"
#define MSG_ERR_CTLRINFO_0006 "%s: Couldn't get controller information!\n"
/* The last controller request's IOC status (16 bits) and log information. */
#define MSG_ERR_CTLRINFO_0007 "%s: IocStatus = %x IocLogInfo = %x\n"

/* The diagnostic of a failed controller request: the IOC status and log
 * information of the last request, at the given debug level. */
void DebugPrintLastIocStatus(U32 debugLevel);

/* The same line on the console, as the commands that change a controller
 * print it after a request the controller refused. */
void PrintLastIocStatus(void);

/* SUCCESS and a new record in *PtrPtrControllerInfo, or FAILURE; the caller
 * releases the record with PalMemFree. */
U32 GetControllerInfo(U32 ControllerNumber, CONTROLLER_INFO **PtrPtrControllerInfo);

#endif /* CTLRINFO_H */
