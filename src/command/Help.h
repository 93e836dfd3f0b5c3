/*
 * HELP command.
 */
#ifndef HELP_H
#define HELP_H

#include "mytypes.h"

/* argc 2: HELP alone; argc 3: HELP and one topic word in argv[2].
 * Returns SUCCESS when a topic's text was printed. */
U32 CmndHelp(U32 argc, CHAR **argv);

#endif /* HELP_H */
