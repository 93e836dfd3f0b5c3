/*
 * The adapter driver the in-process fuzz targets run keldru's code
 * against: every answer of the control node is taken from the fuzz input,
 * so the library and the commands meet whatever a hostile or broken
 * firmware could hand over (README.md gives the input's layout).
 *
 * The control node is a temporary file the library opens and closes as it
 * would the real node; its requests reach, through the tree's one ioctl
 * shim (sim/shim), the driver model the simulator uses too (sim/driver),
 * answered from the input; every other ioctl is passed on.
 */
#ifndef KELDRU_FUZZ_DRIVER_H
#define KELDRU_FUZZ_DRIVER_H

#include <stddef.h>
#include <stdint.h>

#include "QevLib2Internal.h"
#include "ctlrinfo.h"

/* The adapter and the entries a target starts from. */
struct FuzzAdapter
{
    QEVLIB2_HANDLE Adapter;
    QEVLIB2_HANDLE Device;      /* a disk the host sees, device handle 0x0011 */
    QEVLIB2_HANDLE Volume;      /* a volume, device handle 0x0143 */
    QEVLIB2_HANDLE Member;      /* its member, handle 0x0012, number 7 */
    QEVLIB2_HANDLE HotSpare;    /* a hot spare, handle 0x0013, number 9 */
    CONTROLLER_INFO Controller; /* the command layer's record of the adapter */
};

/* Starts one run: the driver answers from these bytes, and the library
 * starts afresh (no entries, handles numbered from the first) with a new
 * adapter and the entries above in its lists. */
FuzzAdapter *FuzzBegin(const uint8_t *Data, size_t Size);

/* Ends the run: the library's lists are emptied again. */
void FuzzEnd(void);

/* The requests the driver has answered (or failed) on the node, over
 * every run of the process. */
unsigned long long FuzzRequests(void);

/* Bytes of the input taken by the target itself (not by the driver):
 * the next Count bytes, zeros once the input is spent. */
void FuzzTake(void *Buffer, size_t Count);
uint8_t FuzzTakeByte(void);

#endif
