#include "FuzzDriver.h"

#include "IoctlShim.h"
#include "LibraryEntries.h"

#include "QevLib2Transport.h"
#include "SasEncl.h"
#include "keldru.h"
#include "mpi2.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

const U32 kAdapterNumber = 0;

const uint8_t *gData = nullptr;
size_t gSize = 0;
size_t gUsed = 0;
unsigned long long gRequests = 0;   /* requests on the node, all runs */

STAND_IN_NODE gNode;
FuzzAdapter gAdapter;

size_t Take(void *Buffer, size_t Count)
{
    size_t n = gSize - gUsed < Count ? gSize - gUsed : Count;
    if (Buffer != nullptr)
    {
        memcpy(Buffer, gData + gUsed, n);
    }
    gUsed += n;
    return n;
}

bool TakeByte(uint8_t *Value)
{
    return Take(Value, 1) == 1;
}

/* Copies at most Capacity bytes of the next Count input bytes to Buffer;
 * the rest of them are skipped. */
void TakeInto(PU8 Buffer, U32 Capacity, size_t Offset, size_t Count)
{
    size_t fits = Offset < Capacity ? Capacity - Offset : 0;
    size_t n = Count < fits ? Count : fits;
    if (Buffer != nullptr && n != 0)
    {
        Take(Buffer + Offset, n);
        Take(nullptr, Count - n);
    }
    else
    {
        Take(nullptr, Count);
    }
}

/* How a request is answered: the low two bits of its first byte. */
enum Outcome
{
    kAnswer = 0,
    kFail = 1,        /* the ioctl fails: EIO, or ETIMEDOUT with bit 2 */
    kUntouched = 2,   /* the ioctl succeeds and writes nothing */
};

int Fail(int Error)
{
    errno = Error;
    return -1;
}

int AnswerMpi(PTR_DRIVER_MPI_COMMAND Command)
{
    uint8_t control = 0;
    if (!TakeByte(&control))
    {
        return Fail(EIO);
    }
    if ((control & 3) == kFail)
    {
        return Fail((control & 4) ? ETIMEDOUT : EIO);
    }
    if ((control & 3) == kUntouched)
    {
        return 0;
    }
    const PU8 message = (PU8)Command + DRIVER_MPI_COMMAND_MESSAGE_OFFSET;
    const U32 messageLength = Command->SglOffsetWords * 4;
    PU8 reply = (PU8)(uintptr_t)Command->ReplyMessageAddress;
    const U32 replySize = Command->ReplyMessageSize;
    if (reply != nullptr && replySize != 0)
    {
        /* A reply of the request's function, successful, whose first
         * words echo the request (a configuration reply's action, its
         * extended page fields and page header). */
        memset(reply, 0, replySize);
        const U32 echo[] = { 0, 3, 4, 5, 6, 20, 21, 22, 23 };
        for (U32 offset : echo)
        {
            if (offset < replySize && offset < messageLength)
            {
                reply[offset] = message[offset];
            }
        }
    }
    /* Then the input: bytes over the reply from offset 4, the data in and
     * the sense. */
    uint8_t count = 0;
    TakeByte(&count);
    TakeInto(reply, replySize, 4, count);
    uint8_t low = 0;
    uint8_t high = 0;
    TakeByte(&low);
    TakeByte(&high);
    TakeInto((PU8)(uintptr_t)Command->ReplyDataAddress, Command->ReplyDataSize, 0, (size_t)low | ((size_t)high << 8));
    count = 0;
    TakeByte(&count);
    TakeInto((PU8)(uintptr_t)Command->SenseAddress, Command->SenseSize, 0, count);
    return 0;
}

/* IOC information and the mapping query: the input's bytes over the
 * record after its header. */
int AnswerRecord(PU8 Record, U32 Size)
{
    uint8_t control = 0;
    if (!TakeByte(&control))
    {
        return Fail(EIO);
    }
    if ((control & 3) == kFail)
    {
        return Fail((control & 4) ? ENXIO : EIO);
    }
    if ((control & 3) == kUntouched)
    {
        return 0;
    }
    uint8_t count = 0;
    TakeByte(&count);
    TakeInto(Record, Size, sizeof(DRIVER_IOCTL_HEADER), count);
    return 0;
}

int Answer(U32 Code, PVOID Record)
{
    switch (Code)
    {
    case IOCTL_MPI_COMMAND:
        return AnswerMpi((PTR_DRIVER_MPI_COMMAND)Record);
    case IOCTL_IOC_INFO:
        return AnswerRecord((PU8)Record, sizeof(DRIVER_IOC_INFO));
    case IOCTL_BUS_TARGET_MAPPING:
        return AnswerRecord((PU8)Record, sizeof(DRIVER_BUS_TARGET_MAPPING));
    default:
        return Fail(ENOTTY);
    }
}

void MakeNode()
{
    if (gNode.Inode != 0)
    {
        return;
    }
    if (!MakeStandInNode(&gNode))
    {
        abort();
    }
    atexit([] { RemoveStandInNode(&gNode); });
}

void Require(ZAM_STATUS Status)
{
    if (Status != ZAM_STATUS_SUCCESS)
    {
        abort();
    }
}

/* Every adapter and what it lists leaves the library's lists, and the
 * command layer's lists go. */
void EmptyLists()
{
    Require(RemoveLibraryEntries(gPtrLibraryExtension));
    FreeGlobalDeviceLists();
}

}  // namespace

namespace {

/* Requests on the fuzz node are answered from the input; the shim sends
 * every other on to the system's own ioctl. */
int FuzzIoctl(int Descriptor, unsigned long Request, void *Argument, bool *Claimed)
{
    *Claimed = IsStandInNode(&gNode, Descriptor);
    if (!*Claimed)
    {
        return 0;
    }
    gRequests++;
    return Answer((U32)Request, Argument);
}

}  // namespace

void FuzzTake(void *Buffer, size_t Count)
{
    memset(Buffer, 0, Count);
    Take(Buffer, Count);
}

uint8_t FuzzTakeByte(void)
{
    uint8_t value = 0;
    TakeByte(&value);
    return value;
}

FuzzAdapter *FuzzBegin(const uint8_t *Data, size_t Size)
{
    gData = Data;
    gSize = Size;
    gUsed = 0;
    MakeNode();
    qevsim::SetIoctlHandler(&FuzzIoctl);
    static bool quiet = false;
    if (!quiet)
    {
        /* What the commands print is of no interest here. */
        quiet = freopen("/dev/null", "w", stdout) != nullptr;
    }
    /* Every input meets the library as a new process does: its lists
     * empty, its handles numbered from the first again. */
    EmptyLists();
    if (QevLib2Init() != ZAM_STATUS_SUCCESS)
    {
        abort();
    }
    PTR_LIBRARY_EXTENSION ext = gPtrLibraryExtension;
    memset(&gAdapter, 0, sizeof(gAdapter));

    /* An entry the harness cannot add is the harness's fault: it stops
     * here rather than hand a target a null entry. */
    LIBRARY_ENTRIES entries;
    Require(AddLibraryEntries(ext, kAdapterNumber, &gNode, &entries));
    gAdapter.Adapter = entries.Adapter;
    gAdapter.Device = entries.Device;
    gAdapter.Volume = entries.Volume;
    gAdapter.Member = entries.Member;
    gAdapter.HotSpare = entries.HotSpare;
    PTR_ADAPTER_ENTRY adapter = entries.PtrAdapter;
    adapter->PciDeviceId = 0x0301;
    adapter->IsRaidFirmware = TRUE;
    adapter->RaidFirmwareKnown = TRUE;
    adapter->IocFacts.ProductID = MPI2_FW_HEADER_PID_TYPE_SAS | 0x0003;
    adapter->IocFacts.MaxTargets = 256;
    adapter->AdapterInfo.Handle = gAdapter.Adapter;
    adapter->AdapterInfo.DriverAdapterInfo.PciDeviceId = 0x0301;
    adapter->AdapterInfoValid = TRUE;

    CONTROLLER_INFO *controller = &gAdapter.Controller;
    controller->CtlrFamily = CONTROLLER_FAMILY_SAS;
    controller->Raid_Support = TRUE;
    controller->QevLibAdapterInfo = adapter->AdapterInfo;
    controller->IocFacts = adapter->IocFacts;
    return &gAdapter;
}

void FuzzEnd(void)
{
    EmptyLists();
    gData = nullptr;
    gSize = 0;
    gUsed = 0;
}

unsigned long long FuzzRequests(void)
{
    return gRequests;
}
