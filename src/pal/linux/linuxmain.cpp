/*
 * Program entry on Linux. A run whose report could not be written whole
 * ends with the failure status, whatever the command did.
 */
#include "keldru.h"
#include "pal.h"

int main(int argc, CHAR **argv)
{
    PalConsoleOpen();
    U32 status = keldruMain((U32)argc, argv);
    if (!PalConsoleClose())
    {
        return RET_VAL_FAILURE;
    }
    return (int)status;
}
