/*
 * How the reports name a volume's RAID level: DISPLAY's "RAID level" line
 * and keldru-report's raid_level field.
 */
#ifndef VOLUME_LABELS_H
#define VOLUME_LABELS_H

#include "mytypes.h"
#include "QevLib2.h"

static inline const CHAR *RaidLevelName(const QEVLIB2_RAID_VOLUME_CONFIG *config)
{
    switch (config->VolumeType)
    {
    case QevLib2RaidVolumeTypeRaid0:
        return "RAID0";
    case QevLib2RaidVolumeTypeRaid1E:
        /* An even-membered RAID1E is shown as RAID10 when the controller
         * presents such volumes that way. */
        if ((config->NumPhysDisks % 2) == 0 && config->SimulatedRaid10 == TRUE)
        {
            return "RAID10";
        }
        return "RAID1E";
    case QevLib2RaidVolumeTypeRaid1:
        return "RAID1";
    case QevLib2RaidVolumeTypeRaid10:
        return "RAID10";
    default:
        return "Unknown";
    }
}

#endif /* VOLUME_LABELS_H */
