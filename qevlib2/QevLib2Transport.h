/*
 * QevLib2 transport: every request of the library to an adapter travels
 * through the adapter driver's control device, one synchronous ioctl per
 * request. A request opens the adapter's control node, issues the ioctl and
 * closes the node again; no descriptor is kept between requests.
 *
 * The functions of this header are the only place of keldru where a
 * control node is opened, an ioctl issued or a node closed.
 */
#ifndef QEVLIB2_TRANSPORT_H
#define QEVLIB2_TRANSPORT_H

#include "QevLib2Internal.h"
#include "qev_ioctl.h"

/* The control nodes, in the order adapter discovery tries them. */
#define QEVLIB2_CONTROL_NODE_COUNT   4
#define QEVLIB2_CONTROL_NODE_LENGTH  16
extern CHAR gDevicePath[QEVLIB2_CONTROL_NODE_COUNT][QEVLIB2_CONTROL_NODE_LENGTH];

/* Timeout handed to the driver when a request leaves MaxIoTimeout 0. */
#define QEVLIB2_DEFAULT_IO_TIMEOUT  10

/* Opens the adapter's recorded control node read/write.
 * ZAM_STATUS_DISCOVERY_FAILURE when the node cannot be opened. */
ZAM_STATUS OpenAdapterHandle(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                             PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                             int *PtrDescriptor);

/* Open, ioctl, close for one driver record of the adapter. RecordSize is
 * not used: the request code carries the size. */
ZAM_STATUS DoIoctlToAdapter(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                            PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                            PVOID PtrRecord,
                            U32 RecordSize,
                            U32 RequestCode);

/* DoIoctlToAdapter addressed by the adapter entry (whose first field is
 * the adapter's handle). The flag is not used. */
ZAM_STATUS SendAndReceiveDriverIoctl(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     PTR_ADAPTER_ENTRY PtrAdapterEntry,
                                     U32 Flag,
                                     PVOID PtrRecord,
                                     U32 RecordSize,
                                     U32 RequestCode);

/* Builds DRIVER_MPI_COMMAND from the request record and issues
 * IOCTL_MPI_COMMAND. */
ZAM_STATUS LinuxDoIoctlRequest(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_IOCTL_REQUEST PtrIoctl);

/* Starts the request record of an MPI passthrough to the adapter: zeroed,
 * with the request message and the reply buffer. The data buffers, the
 * timeout and the SGL offset stay zero for the caller to set. */
void PrepareMpiRequest(PTR_QEVLIB2_IOCTL_REQUEST PtrIoctl, QEVLIB2_HANDLE AdapterHandle,
                       PVOID PtrRequest, U32 RequestLength, PVOID PtrReply, U32 ReplyLength);

/* The one path of every MPI request: sends it, then records the reply's
 * IOC status in the request and in the state record's LastIocStatus.
 * The result is the transport's: a reply with a failing IOC status still
 * gives ZAM_STATUS_SUCCESS. */
ZAM_STATUS StartIoctlRequest(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                             PTR_QEVLIB2_IOCTL_REQUEST PtrIoctl);

/* The driver's bus/target/device-handle mapping. Give bus and target with
 * the device handle 0xFFFF to learn the handle, or the handle with bus and
 * target 0xFFFFFFFF to learn bus and target; any other combination is
 * ZAM_STATUS_ILLEGAL_REQUEST. On failure the outputs stay unchanged. */
ZAM_STATUS GetBusTargetDevHandle(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                 PU32 PtrBus,
                                 PU32 PtrTarget,
                                 PU16 PtrDevHandle);

/* Sleeps for the given number of microseconds. */
void dpDelay(U32 Microseconds);

/* ------------------------------------------------------------------------
 * Node access for adapter discovery, which probes every adapter number on
 * one open descriptor of a node before any adapter entry exists.
 */

/* Opens a control node by path read/write.
 * ZAM_STATUS_DISCOVERY_FAILURE when it cannot be opened. */
ZAM_STATUS OpenControlNode(const CHAR *PtrPath, int *PtrDescriptor);

/* Issues one driver ioctl on an open node; returns the ioctl's result
 * (0 when the driver accepted the record). */
int ControlNodeIoctl(int Descriptor, U32 RequestCode, PVOID PtrRecord);

/* Closes a node opened by OpenControlNode. */
void CloseControlNode(int Descriptor);

#endif /* QEVLIB2_TRANSPORT_H */
