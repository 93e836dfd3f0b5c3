/*
 * Program entry on Linux.
 */
#include "keldru.h"

int main(int argc, CHAR **argv)
{
    return (int)keldruMain((U32)argc, argv);
}
