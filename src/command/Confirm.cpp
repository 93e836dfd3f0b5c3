/*
 * The confirmation dialogue shared by the commands that change a
 * controller: one answer per question, compared without regard to case.
 */
#include "Confirm.h"

#include "keldru.h"
#include "pal.h"
#include "palutil.h"

/* Prints the question, reads one answer and tells whether it equals the
 * expected word, YES or NO; a refusal prints that word's abort text. End
 * of input reads as the empty answer and so aborts. */
static BOOLEAN AskFor(const CHAR *question, BOOLEAN wantYes)
{
    CHAR answer[CONFIRM_ANSWER_SIZE];

    PalPrintToConsole("%s", question);
    PalGetInputString(answer, sizeof(answer));
    PalDebugPrint(PAL_DEBUG_LEVEL_TRACE, "answer read: \"%s\"\n", answer);
    if (PalStricmp(answer, wantYes ? "YES" : "NO"))
    {
        return TRUE;
    }
    if (wantYes)
    {
        PalPrintToConsole(MSG_ERR_CONFIRM_0001, PROGRAM_NAME_ERR);
    }
    else
    {
        PalPrintToConsole(MSG_ERR_CONFIRM_0002, PROGRAM_NAME_ERR);
    }
    return FALSE;
}

BOOLEAN ConfirmProceed(const CHAR *question)
{
    return AskFor(question, TRUE);
}

BOOLEAN ConfirmLastChance(void)
{
    return AskFor(CONFIRM_LAST_CHANCE_QUESTION, FALSE);
}

BOOLEAN ConfirmDataLoss(void)
{
    return ConfirmProceed(CONFIRM_DATA_LOSS_QUESTION) && ConfirmLastChance();
}
