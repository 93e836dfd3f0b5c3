// PalStrtoU32 over any text: the controller number, Encl:Bay parts, the
// debug level and every other number a user types.
#include "palutil.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    // Exactly the text and its terminator, so a read past it is caught.
    CHAR *text = (CHAR *)malloc(Size + 1);
    memcpy(text, Data, Size);
    text[Size] = '\0';
    U32 value = 0;
    (void)PalStrtoU32(text, &value);
    free(text);
    return 0;
}
