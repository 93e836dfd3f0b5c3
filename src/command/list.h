/*
 * LIST: the adapters of the controller family present in the system.
 */
#ifndef LIST_H
#define LIST_H

#include "mytypes.h"
#include "QevLib2.h"

#define MSG_ERR_LIST_0001 "KELDRU: No Controllers Found.\n"
#define MSG_ERR_LIST_0002 "KELDRU: Failed getting controller information.\n"
#define MSG_ERR_LIST_0004 "KELDRU: Discovery Error.\n"
#define MSG_ERR_LIST_0005 "KELDRU: Controller out of range.\n"
#define MSG_ERR_LIST_0006 "KELDRU: Controller not found.\n"
#define MSG_ERR_LIST_0007 "KELDRU: QEVLib2 Error %d\n"

/* Lists every adapter; SUCCESS when all of them were printed. */
U32 CmndList(void);

/* Prints the message for a status of adapter counting. */
void PrintQevLibStatusError(ZAM_STATUS qevLibStatus);

#endif /* LIST_H */
