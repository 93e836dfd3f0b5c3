#include "FuzzDriver.h"

#include "DriverModel.h"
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

#include <string>
#include <unistd.h>

namespace {

const U32 kAdapterNumber = 0;

const uint8_t *gData = nullptr;
size_t gSize = 0;
size_t gUsed = 0;
unsigned long long gRequests = 0;   /* requests on the node, all runs */

STAND_IN_NODE gNode;
FuzzAdapter gAdapter;

// Near the end the count is cut short: with 10 bytes, 8 of them used, asking for 5 yields 2. The
// rest of Buffer is left as it was, so callers preset it. A null Buffer only skips.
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
    // An Offset at or past Capacity gives 0 instead of wrapping. With Capacity 20, Offset 4 and
    // Count 30, 16 bytes are copied and 14 skipped.
    size_t fits = Offset < Capacity ? Capacity - Offset : 0;
    size_t n = Count < fits ? Count : fits;
    if (Buffer != nullptr && n != 0)
    {
        Take(Buffer + Offset, n);
        // Skipping the excess keeps later fields at the same input position whatever the caller's
        // buffer size.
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

/* The control byte of a request: the outcome, or -errno for a request
 * that fails (EIO, or the error bit 2 chooses; EIO once the input is
 * spent). */
int Control(int ChosenError, int *Outcome)
{
    uint8_t control = 0;
    if (!TakeByte(&control))
    {
        return -EIO;
    }
    if ((control & 3) == kFail)
    {
        return -((control & 4) ? ChosenError : EIO);
    }
    *Outcome = control & 3;
    return 0;
}

/* The driver's requests, answered from the input. */
class FuzzAnswers : public qevsim::DriverAnswers
{
public:
    int IocInfo(const std::string &, DRIVER_IOC_INFO *Record, std::string *) override
    {
        return AnswerRecord((PU8)Record, sizeof(*Record));
    }

    int Mapping(const std::string &, DRIVER_BUS_TARGET_MAPPING *Record, std::string *) override
    {
        return AnswerRecord((PU8)Record, sizeof(*Record));
    }

    bool HasAdapter(const std::string &, uint32_t) override
    {
        return true;
    }

    int Mpi(const std::string &, const qevsim::MpiCommandFields &, const qevsim::MpiRequest &Request,
            qevsim::MpiReply *Reply, size_t *, std::string *) override
    {
        int outcome = kAnswer;
        if (int error = Control(ETIMEDOUT, &outcome))
        {
            return error;
        }
        if (outcome == kUntouched)
        {
            return 1;
        }
        /* A reply of the request's function, successful, whose first words
         * echo the request (a configuration reply's action, its extended
         * page fields and page header). */
        Reply->reply.assign(Request.replyLength, 0);
        const U32 echo[] = { 0, 3, 4, 5, 6, 20, 21, 22, 23 };
        for (U32 offset : echo)
        {
            if (offset < Request.replyLength && offset < Request.message.size())
            {
                Reply->reply[offset] = Request.message[offset];
            }
        }
        /* Then the input: bytes over the reply from offset 4, the data in
         * and the sense. */
        uint8_t count = 0;
        TakeByte(&count);
        TakeInto(Reply->reply.data(), Request.replyLength, 4, count);
        uint8_t low = 0;
        uint8_t high = 0;
        TakeByte(&low);
        TakeByte(&high);
        Reply->dataIn.assign(Request.dataInLength, 0);
        TakeInto(Reply->dataIn.data(), Request.dataInLength, 0, (size_t)low | ((size_t)high << 8));
        count = 0;
        TakeByte(&count);
        Reply->sense.assign(Request.senseLength, 0);
        TakeInto(Reply->sense.data(), Request.senseLength, 0, count);
        return 0;
    }

private:
    /* IOC information and the mapping query: the input's bytes over the
     * record after its header. */
    static int AnswerRecord(PU8 Record, U32 Size)
    {
        int outcome = kAnswer;
        if (int error = Control(ENXIO, &outcome))
        {
            return error;
        }
        if (outcome == kUntouched)
        {
            return 1;
        }
        uint8_t count = 0;
        TakeByte(&count);
        TakeInto(Record, Size, sizeof(DRIVER_IOCTL_HEADER), count);
        return 0;
    }
};

FuzzAnswers gAnswers;
qevsim::DriverModel gDriver(gAnswers);
qevsim::DirectMemory gMemory;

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
    const int result = gDriver.Ioctl(gNode.Path, Request, (uint64_t)(uintptr_t)Argument, gMemory, nullptr);
    if (result < 0)
    {
        errno = -result;
        return -1;
    }
    return 0;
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
