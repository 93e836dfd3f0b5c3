/*
 * qevlib2_probe: sends the controller library's requests to one adapter
 * and prints what comes back, one line per request, for tests that run it
 * against the simulated controller.
 *
 *   qevlib2_probe NODE ADAPTER-NUMBER REQUEST...
 *
 * The adapter is entered into the library's list directly (no discovery),
 * on the given control node and driver number. Requests:
 *   page TYPE NUMBER EXTTYPE ADDRESS LENGTH   read a configuration page
 *   facts REPLY-LENGTH                        IOC FACTS through the passthrough
 *   map BUS TARGET | maph DEVHANDLE           the driver's mapping query
 * Numbers take any C base prefix.
 *
 *   qevlib2_probe discover [FLAGS] [compat SOURCE CANDIDATE REPORT]...
 *
 * runs discovery as the command layer does and prints every record
 * (qevlib2_probe_discovery.cpp).
 *
 *   qevlib2_probe actions REQUEST...
 *
 * runs discovery, then the library's RAID actions
 * (qevlib2_probe_actions.cpp).
 */
#include "QevLib2Config.h"
#include "QevLib2Internal.h"
#include "QevLib2Transport.h"

#include "mpi2.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static U32 Number(const char *PtrText)
{
    return (U32)strtoul(PtrText, NULL, 0);
}

static void PrintLastError(void)
{
    QEVLIB2_IOC_STATUS last;
    memset(&last, 0, sizeof(last));
    QevLib2GetLastError(&last);
    printf(" last=%u,%u,0x%04x,0x%08x", last.Size, last.Flags, last.IocStatus, last.IocLogInfo);
}

int ProbeDiscovery(int Argc, char **Argv);
int ProbeActions(int Argc, char **Argv);

int main(int Argc, char **Argv)
{
    if (Argc >= 2 && strcmp(Argv[1], "discover") == 0)
    {
        return ProbeDiscovery(Argc - 2, Argv + 2);
    }
    if (Argc >= 2 && strcmp(Argv[1], "actions") == 0)
    {
        return ProbeActions(Argc - 2, Argv + 2);
    }
    if (Argc < 4)
    {
        fprintf(stderr, "usage: qevlib2_probe NODE ADAPTER-NUMBER REQUEST...\n");
        return 2;
    }
    if (QevLib2Init() != ZAM_STATUS_SUCCESS)
        return 1;
    PTR_LIBRARY_EXTENSION ext = gPtrLibraryExtension;
    PTR_ADAPTER_ENTRY ptrAdapter = NULL;
    if (QevLib2DeviceListAddAdapterEntry(ext, &ptrAdapter) != ZAM_STATUS_SUCCESS)
        return 1;
    QevLib2CreateEntryHeaderWithLun1(ext, &ptrAdapter->Header, QEVLIB2_ENTRY_FLAGS_ADAPTER,
                                     Number(Argv[2]), 0, 0, 0);
    snprintf(ptrAdapter->ControlNodePath, sizeof(ptrAdapter->ControlNodePath), "%s", Argv[1]);
    QEVLIB2_HANDLE adapter = ptrAdapter->Header.Handle;

    int i = 3;
    while (i < Argc)
    {
        const char *ptrRequest = Argv[i];
        if (strcmp(ptrRequest, "page") == 0 && i + 5 < Argc)
        {
            U32 length = Number(Argv[i + 5]);
            U8 *ptrBuffer = length != 0 ? (U8 *)calloc(1, length) : NULL;
            ZAM_STATUS status = QevLib2ConfigGetPage(&adapter, Number(Argv[i + 4]),
                                                     (U8)Number(Argv[i + 1]), (U8)Number(Argv[i + 2]),
                                                     (U8)Number(Argv[i + 3]),
                                                     QevLib2ConfigActionCurrent, ptrBuffer, &length);
            printf("page status=0x%x length=%u", (unsigned)status, length);
            PrintLastError();
            printf("\n");
            free(ptrBuffer);
            i += 6;
        }
        else if (strcmp(ptrRequest, "facts") == 0 && i + 1 < Argc)
        {
            U8 message[12] = {};
            message[3] = MPI2_FUNCTION_IOC_FACTS;
            U8 reply[68] = {};
            QEVLIB2_IOCTL_REQUEST request;
            memset(&request, 0, sizeof(request));
            request.Size = (U32)sizeof(request);
            request.Handle = adapter;
            request.Command = QevLib2IoctlCommandMpiPassthrough;
            request.RequestMessageLength = sizeof(message);
            request.PtrRequestMessage = message;
            request.ReplyMessageLength = Number(Argv[i + 1]);
            request.PtrReplyMessage = reply;
            ZAM_STATUS status = QevLib2MpiPassThrough(&request);
            printf("facts status=0x%x ioc=%u,%u,0x%04x,0x%08x function=0x%02x", (unsigned)status,
                   request.IocStatus.Size, request.IocStatus.Flags, request.IocStatus.IocStatus,
                   request.IocStatus.IocLogInfo, reply[3]);
            PrintLastError();
            printf("\n");
            i += 2;
        }
        else if (strcmp(ptrRequest, "map") == 0 && i + 2 < Argc)
        {
            U32 bus = Number(Argv[i + 1]);
            U32 target = Number(Argv[i + 2]);
            U16 devHandle = 0xFFFF;
            ZAM_STATUS status = GetBusTargetDevHandle(ext, &adapter, &bus, &target, &devHandle);
            printf("map status=0x%x devhandle=0x%04x\n", (unsigned)status, devHandle);
            i += 3;
        }
        else if (strcmp(ptrRequest, "maph") == 0 && i + 1 < Argc)
        {
            U32 bus = 0xFFFFFFFF;
            U32 target = 0xFFFFFFFF;
            U16 devHandle = (U16)Number(Argv[i + 1]);
            ZAM_STATUS status = GetBusTargetDevHandle(ext, &adapter, &bus, &target, &devHandle);
            printf("maph status=0x%x bus=%u target=%u\n", (unsigned)status, bus, target);
            i += 2;
        }
        else
        {
            fprintf(stderr, "qevlib2_probe: unknown or incomplete request %s\n", ptrRequest);
            return 2;
        }
    }
    return 0;
}
