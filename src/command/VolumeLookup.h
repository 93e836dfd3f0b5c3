/*
 * Finding an integrated-RAID volume by its Volume ID: the volume's 16-bit
 * firmware device handle, the number DISPLAY prints as "Volume ID".
 *
 * DELETEVOLUME, CONSTCHK, ACTIVATE, BOOTIR and ALTBOOTIR all search the
 * volumes of the controller by index for the one whose ID the user typed.
 * They differ only in what a read that fails means to them, so each passes
 * its own VOLUME_LOOKUP_POLICY and prints its own messages from the
 * result:
 *
 *     DELETEVOLUME  an index without a volume (ZAM_STATUS_CONFIG_INVALID_PAGE)
 *                   is passed over; any other failure ends the search
 *     CONSTCHK      any failure ends the search, and the command fails
 *     ACTIVATE      as CONSTCHK
 *     BOOTIR        any failure is passed over; the command then refuses
 *                   the volume it finds (VOLUME_LOOKUP.ReadsPassedOver)
 *
 * The search is a volume walk (VolumeWalk.h) over the count the caller
 * has read. The caller owns the volume record and the count; the lookup
 * neither allocates nor prints (its diagnostics are level 3).
 */
#ifndef VOLUMELOOKUP_H
#define VOLUMELOOKUP_H

#include "mytypes.h"
#include "QevLib2.h"
#include "VolumeWalk.h"
#include "ctlrinfo.h"

/* Texts of the commands that take a Volume ID. */
#define MSG_ERR_VOLUMEID_0001 "%s: Invalid Volume ID specified \"%s\"!\n"
#define MSG_ERR_VOLUMEID_0002 "%s: there are no IR volumes on the controller!\n"

/* A command's rules for failed reads, one for an index that answers with
 * no volume (ZAM_STATUS_CONFIG_INVALID_PAGE), one for every other failure:
 * WalkReadPassesOver goes on with the next index, WalkReadFailsWalk ends
 * the search with VolumeLookupReadFailed. */
typedef struct _VOLUME_LOOKUP_POLICY
{
    WALK_READ_FAILURE OnNoVolumeAtIndex;
    WALK_READ_FAILURE OnOtherFailure;
} VOLUME_LOOKUP_POLICY;

typedef enum _VOLUME_LOOKUP_STATUS
{
    VolumeLookupFound      = 0,   /* the record holds the volume of that ID */
    VolumeLookupNotFound   = 1,   /* every index was read or passed over; none matched */
    VolumeLookupReadFailed = 2    /* a failed read ended the search, by the policy */
} VOLUME_LOOKUP_STATUS;

/* The outcome of one search. */
typedef struct _VOLUME_LOOKUP
{
    VOLUME_LOOKUP_STATUS Status;
    ZAM_STATUS LastReadStatus;    /* the status of the last failed read; success if none failed */
    U32 ReadsPassedOver;          /* failed reads the policy passed over before the search ended */
} VOLUME_LOOKUP;

/* The volume count of the controller's adapter. On a failure the status
 * and the last IOC status are level-3 diagnostics, and FAILURE is
 * returned: each command says what it prints then. */
U32 GetVolumeCount(CONTROLLER_INFO *PtrControllerInfo, U32 *PtrVolumeCount);

/* The count for a command that acts on one IR volume (CONSTCHK, ACTIVATE):
 * FAILURE without a console message when it cannot be read, FAILURE after
 * MSG_ERR_VOLUMEID_0002 when there is no volume. */
U32 GetIrVolumeCount(CONTROLLER_INFO *PtrControllerInfo, U32 *PtrVolumeCount);

/* A zeroed volume record for a search, released with PalMemFree; null,
 * with a level-2 diagnostic, when memory is short. */
PTR_QEVLIB2_RAID_VOLUME_INFO AllocVolumeInfo(void);

/* Reads the volumes at indexes 0 to VolumeCount - 1 in order until one's
 * DevHandle, zero-extended, equals VolumeId: a Volume ID above 65535
 * therefore never matches. On VolumeLookupFound the record holds that
 * volume; otherwise its contents are undefined. Returns the status of
 * PtrLookup (which may be null). */
VOLUME_LOOKUP_STATUS FindVolumeById(CONTROLLER_INFO *PtrControllerInfo, U32 VolumeCount, U32 VolumeId,
                                    const VOLUME_LOOKUP_POLICY *PtrPolicy,
                                    PTR_QEVLIB2_RAID_VOLUME_INFO PtrVolumeInfo, VOLUME_LOOKUP *PtrLookup);

#endif /* VOLUMELOOKUP_H */
