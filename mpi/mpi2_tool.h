/*
 * Everything a tool that talks to the controller needs from the MPI 2.5
 * declarations, in one include: message basics, IOC messages, configuration
 * pages, SCSI IO, RAID actions, and the SAS passthrough and enclosure
 * messages. No tool message of its own is sent by this system.
 */
#ifndef MPI2_TOOL_H
#define MPI2_TOOL_H

#include "mpi2_type.h"
#include "mpi2.h"
#include "mpi2_ioc.h"
#include "mpi2_cnfg.h"
#include "mpi2_init.h"
#include "mpi2_raid.h"
#include "mpi2_sas.h"

#endif /* MPI2_TOOL_H */
