/*
 * LOCATE: switches the locate (identify) indicator of a drive slot on or
 * off through the enclosure processor, optionally for a time or until a
 * key is pressed.
 */
#ifndef LOCATE_H
#define LOCATE_H

#include "mytypes.h"
#include "QevLib2.h"
#include "ctlrinfo.h"
#include "mpi2_sas.h"

/* The SEP request for a slot, addressed by enclosure and slot, and the
 * passthrough record that carries it to the enclosure processor: the
 * request, the reply into *PtrReply (zeroed), the driver's default timeout
 * and no SGL offset. */
void PrepareSepRequest(CONTROLLER_INFO *PtrControllerInfo, U8 Action, U32 Encl, U32 Bay, U32 SlotStatus,
                       MPI2_SEP_REQUEST *PtrRequest, MPI2_SEP_REPLY *PtrReply, QEVLIB2_IOCTL_REQUEST *PtrIoctl);

/* LocateDrive's actions. */
#define LOCATE_ACTION_OFF  0
#define LOCATE_ACTION_ON   1

/* The longest WAIT time, in seconds. */
#define LOCATE_MAX_WAIT_SECONDS  60

#define MSG_ERR_LOCATE_0001  "%s: Invalid parameter for drive identification. \n"
#define MSG_ERR_LOCATE_0002  "%s: Invalid value for Action parameter. \n"
#define MSG_ERR_LOCATE_0004  "%s: Drive specified by %s is not available.\n"
#define MSG_ERR_LOCATE_0005  "%s: Invalid parameter. \n"
#define MSG_ERR_LOCATE_0006  "%s: Invalid value for Time parameter, should be 1 to 60 seconds. \n"
#define MSG_ERR_LOCATE_0007  "%s: MPI passthru failed for SEP read request. Cannot perform LOCATE.\n"
#define MSG_ERR_LOCATE_0008  "%s: IocStatus = %d IocLogInfo = %d\n"
#define MSG_ERR_LOCATE_0009  "%s: SEP read request failed. Cannot perform LOCATE.\n"
#define MSG_ERR_LOCATE_0010  "%s: MPI passthru failed for SEP write request. Cannot perform LOCATE.\n"
#define MSG_ERR_LOCATE_0011  "%s: SEP write request failed. Cannot perform LOCATE.\n"
#define MSG_INFO_LOCATE_0001 "%s: LOCATE command completed successfully.\n"
#define MSG_INFO_LOCATE_0002 "Press enter to continue... \n"

/* The LOCATE handler:
 * `keldru <controller #> LOCATE <Encl:Bay> <Action> [Wait [Time]]`. */
U32 CmndLocate(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags);

/* Reads the slot's status from its enclosure processor and writes it back
 * with the identify request set (LOCATE_ACTION_ON) or cleared
 * (LOCATE_ACTION_OFF); prints its own messages. */
U32 LocateDrive(CONTROLLER_INFO *PtrControllerInfo, U32 Encl, U32 Bay, U32 Action);

#endif /* LOCATE_H */
