/*
 * Basic types of the MPI 2.x message and configuration-page declarations.
 * Every MPI structure is little-endian on the wire and used in host order
 * on the little-endian hosts keldru runs on.
 */
#ifndef MPI2_TYPE_H
#define MPI2_TYPE_H

#include <stddef.h>
#include <stdint.h>

typedef int8_t   S8;
typedef uint8_t  U8;
typedef int16_t  S16;
typedef uint16_t U16;
typedef int32_t  S32;
typedef uint32_t U32;

/* A 64-bit quantity as two 32-bit halves, as MPI lays it out. */
typedef struct _U64
{
    U32 Low;
    U32 High;
} U64;

typedef U8  *PU8;
typedef U16 *PU16;
typedef U32 *PU32;
typedef S32 *PS32;
typedef U64 *PU64;

static_assert(sizeof(U64) == 8, "U64 is two 32-bit halves");

/* Compile-time layout checks of wire records. */
#define MPI2_ASSERT_SIZE(type, size) \
    static_assert(sizeof(type) == (size), #type " size")
#define MPI2_ASSERT_OFFSET(type, field, offset) \
    static_assert(offsetof(type, field) == (offset), #type "." #field " offset")

#endif /* MPI2_TYPE_H */
