/*
 * The confirmation dialogue of the commands that change a controller.
 *
 * A command prints its own warning texts, then asks through these
 * services. Each question reads one answer line of up to 80 characters:
 * "proceed" passes only on YES and "last chance" only on NO, in any case;
 * any other answer, end of input included, prints the matching abort text
 * and the command stops with FAILURE. Whether the no-prompt flag skips the
 * questions, and which of them are asked, is the command's own decision.
 *
 * Typical use by a destructive command, after its own warning:
 *
 *     if (!(CommandFlags & CMD_FLAG_PROMPTREQUIRED))
 *     {
 *         PalPrintToConsole("%s", myWarningMsg);
 *         if (!ConfirmDataLoss())
 *         {
 *             return FAILURE;
 *         }
 *     }
 */
#ifndef CONFIRM_H
#define CONFIRM_H

#include "mytypes.h"

/* Size of the answer buffer of every question. */
#define CONFIRM_ANSWER_SIZE  80

/* The questions that several commands ask, printed as they stand. */
#define CONFIRM_DATA_LOSS_QUESTION \
    "WARNING: Proceeding with this operation may cause data loss or data\n" \
    "         corruption. Are you sure you want to proceed (YES/NO)? "
#define CONFIRM_LAST_CHANCE_QUESTION \
    "\nWARNING: This is your last chance to abort this operation. Do you wish\n" \
    "         to abort (YES/NO)? "

/* The abort texts, filled with the program name. */
#define MSG_ERR_CONFIRM_0001 "%s: you must answer \"YES\" or \"yes\" to proceed; operation aborted!\n"
#define MSG_ERR_CONFIRM_0002 "%s: you must answer \"NO\" or \"no\" to proceed; operation aborted!\n"

/* Prints `question` and reads the answer: TRUE when it is YES in any
 * case; otherwise prints the YES abort text and returns FALSE. */
BOOLEAN ConfirmProceed(const CHAR *question);

/* Prints the last-chance question and reads the answer: TRUE when it is
 * NO in any case; otherwise prints the NO abort text and returns FALSE. */
BOOLEAN ConfirmLastChance(void);

/* The two questions of a command that may lose data: the data-loss
 * question (ConfirmProceed), then the last chance; TRUE when both pass. */
BOOLEAN ConfirmDataLoss(void);

#endif /* CONFIRM_H */
