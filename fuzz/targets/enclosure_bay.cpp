// The Encl:Bay parser every disk argument goes through.
#include "FuzzDriver.h"
#include "SasEncl.h"

#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    // The exact size lets a memory checker catch reads past the terminator.
    CHAR *text = (CHAR *)malloc(Size + 1);
    memcpy(text, Data, Size);
    text[Size] = '\0';
    // With empty input every driver request fails, so only the text varies.
    FuzzAdapter *adapter = FuzzBegin(nullptr, 0);
    U32 enclosure = 0;
    U32 bay = 0;
    (void)GetEnclBayNum(&adapter->Controller, text, TRUE, &enclosure, &bay);
    FuzzEnd();
    free(text);
    return 0;
}
