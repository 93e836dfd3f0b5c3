/*
 * Messages of keldru's main module. Every message goes to standard output.
 */
#ifndef KELDRU_ERRMESSAGES_H
#define KELDRU_ERRMESSAGES_H

#define MSG_ERR_KELDRU_0001  "KELDRU: Error in Initialization.\n"
#define MSG_ERR_KELDRU_0002  "KELDRU: Error executing specified command.\n"
#define MSG_ERR_KELDRU_0003  "KELDRU: No command specified.\n"
#define MSG_ERR_KELDRU_0004  "KELDRU: Invalid command specified.\n"
/* The number is MAX_CONTROLLERS, the highest index accepted: 255 passes, 256 gets this message. */
#define MSG_ERR_KELDRU_0005  "KELDRU: Controller Index is greater than supported Controllers %d.\n"
#define MSG_ERR_KELDRU_0006  "KELDRU: Invalid controller index specified.\n"
/* Printed whenever GetControllerInfo does not return SUCCESS, whatever the cause, so it does not
   prove that the slot is empty. */
#define MSG_ERR_KELDRU_0007  "KELDRU: No Controller Found at index %d.\n"
#define MSG_ERR_KELDRU_0009  "KELDRU: Error executing command %s.\n"
#define MSG_ERR_KELDRU_0011  "KELDRU: Invalid command parameter.\n"
/* Takes the command name first, then the controller index as a signed number. */
#define MSG_ERR_KELDRU_0012  "KELDRU: The %s command is not supported by the firmware currently loaded on controller %d.\n"

#define MSG_INFO_KELDRU_0001 "KELDRU: Utility Completed Successfully.\n"
/* Follows a table command that succeeded, and the utility message above then comes after it. LIST
   and HELP return before the line that prints this one. */
#define MSG_INFO_KELDRU_0002 "KELDRU: Command %s Completed Successfully.\n"

/* Texts several commands print. */
#define MSG_INFO_KELDRU_WAIT          "Please wait, may take up to a minute...\n"
/* The leading string is left to the caller, unlike the messages above with their fixed prefix. */
#define MSG_ERR_KELDRU_NO_RESOURCES   "%s: Insufficient resources, couldn't complete command!\n"

/* Banner. */
#define MSG_BANNER_LINE1     "Orvane Technologies KELDRU Configuration Utility.\n"
/* Expects the version string, then the date, both from version.h. */
#define MSG_BANNER_VERSION   "Version %s (%s) \n"
#define MSG_BANNER_COPYRIGHT "Copyright (c) 2009-2018 Orvane Technologies. All rights reserved.\n"

#endif /* KELDRU_ERRMESSAGES_H */
