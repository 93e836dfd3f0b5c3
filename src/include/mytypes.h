/*
 * Basic types used by every module of keldru and by the controller library.
 * The integer widths and the U64 pair come from the MPI type declarations,
 * so the command layer and the MPI structures share one set of names.
 */
#ifndef MYTYPES_H
#define MYTYPES_H

#include "mpi2_type.h"

typedef char     CHAR;
typedef int32_t  BOOLEAN;

typedef CHAR *PCHAR;
typedef void *PVOID;

#ifndef TRUE
#define TRUE  1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define YES 1
#define NO  0

#define SUCCESS 1
#define FAILURE 0

static_assert(sizeof(BOOLEAN) == 4, "BOOLEAN is a signed 32-bit value");

#endif /* MYTYPES_H */
