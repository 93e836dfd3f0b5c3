/*
 * Result codes of the front end and the command handlers.
 */
#ifndef KELDRU_ERRORCODES_H
#define KELDRU_ERRORCODES_H

#include "keldru.h"

/* Handlers and front-end functions return SUCCESS (1) or FAILURE (0)
 * (mytypes.h); the dispatcher treats every value other than SUCCESS as a
 * failure. The process ends with RET_VAL_SUCCESS or RET_VAL_FAILURE
 * (keldru.h); RET_VAL_ADAPTER_NOT_FOUND is the dispatcher's own result and
 * ends the run as RET_VAL_FAILURE. */

#endif /* KELDRU_ERRORCODES_H */
