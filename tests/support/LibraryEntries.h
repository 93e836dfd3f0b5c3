/*
 * The controller library's lists as the tests of its requests and the
 * fuzz targets start from: one adapter, whose control node is a stand-in
 * node (a temporary file, recognised by its inode, that the library opens
 * and closes as it would the real node), listing a disk the host sees, a
 * volume with one member, and a hot spare. The stand-in's answers reach
 * the library through the tree's one ioctl shim.
 */
#ifndef KELDRU_TESTS_LIBRARY_ENTRIES_H
#define KELDRU_TESTS_LIBRARY_ENTRIES_H

#include "QevLib2Internal.h"

/* The entries' device handles and physical disk numbers. */
#define FIXTURE_DEVICE_DEV_HANDLE 0x0011
#define FIXTURE_VOLUME_DEV_HANDLE 0x0143
#define FIXTURE_MEMBER_DEV_HANDLE 0x0012
#define FIXTURE_MEMBER_PHYS_DISK_NUM 7
#define FIXTURE_SPARE_DEV_HANDLE 0x0013
#define FIXTURE_SPARE_PHYS_DISK_NUM 9

/* A temporary file standing in for a control node. */
struct STAND_IN_NODE
{
    char Path[32];
    unsigned long long Inode;   /* 0: none made */
    unsigned long long Device;
};

/* Makes the node (false when no temporary file can be made); removes it. */
bool MakeStandInNode(STAND_IN_NODE *PtrNode);
void RemoveStandInNode(STAND_IN_NODE *PtrNode);

/* Whether an open descriptor is the node. */
bool IsStandInNode(const STAND_IN_NODE *PtrNode, int Descriptor);

struct LIBRARY_ENTRIES
{
    PTR_ADAPTER_ENTRY PtrAdapter;
    QEVLIB2_HANDLE Adapter;
    QEVLIB2_HANDLE Device;     /* a disk the host sees, bus 0 target 0 */
    QEVLIB2_HANDLE Volume;     /* a volume, bus 1 target 0 */
    QEVLIB2_HANDLE Member;     /* its member, bus 1 target 1 */
    QEVLIB2_HANDLE HotSpare;   /* a hot spare, bus 1 target 2 */
};

/* Adds the adapter with the driver's adapter number, on the node, and its
 * entries, to the library's lists; the adapter speaks MPI 2.5. Any other
 * fact of the adapter is the caller's to set. */
ZAM_STATUS AddLibraryEntries(PTR_LIBRARY_EXTENSION PtrLibraryExtension, U32 AdapterNumber,
                             const STAND_IN_NODE *PtrNode, LIBRARY_ENTRIES *PtrEntries);

/* Every adapter and what it lists leaves the library's lists. */
ZAM_STATUS RemoveLibraryEntries(PTR_LIBRARY_EXTENSION PtrLibraryExtension);

#endif
