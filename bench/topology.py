#!/usr/bin/env python3
"""Writes a simulated controller topology of a given size.

    bench/topology.py DISKS [--raid N] > topology.json

DISKS disks fill 24-slot enclosures, each with its enclosure processor.
--raid N (default 3) makes N of them RAID physical disks: a RAID1 volume
of the first two and a hot spare for N = 3; larger N adds RAID1E volumes
of the next disks (up to 10 members each, at most four volumes) and a
second hot spare. The rest are disks the host sees, so at a fixed N the
topology grows only in exposed disks.
"""
import argparse
import json
import sys

SLOTS = 24


def slot_name(index):
    return "%d:%d" % (index // SLOTS + 1, index % SLOTS)


def topology(disks, raid):
    if raid not in (0, 3) and raid < 6:
        raise SystemExit("topology: --raid is 0, 3, or at least 6")
    if raid > disks:
        raise SystemExit("topology: more RAID physical disks than disks")
    enclosures = []
    left = disks
    while left > 0:
        count = min(SLOTS, left)
        enclosures.append({"handle": len(enclosures) + 1, "slots": SLOTS, "disks": count})
        left -= count
    adapter = {"enclosures": enclosures}
    if raid:
        volumes = [{"type": "RAID1", "name": "system", "members": [slot_name(0), slot_name(1)]}]
        spares = 2 if raid > 3 else 1
        next_disk = 2
        members_left = raid - 2 - spares
        while members_left > 0:
            count = min(10, members_left)
            if count < 3:
                raise SystemExit("topology: --raid leaves a volume of fewer than 3 members")
            volumes.append({"type": "RAID1E", "name": "data%d" % len(volumes),
                            "members": [slot_name(next_disk + i) for i in range(count)]})
            next_disk += count
            members_left -= count
        if len(volumes) > 4:
            raise SystemExit("topology: --raid needs more than four volumes")
        adapter["volumes"] = volumes
        adapter["hotSpares"] = [slot_name(next_disk + i) for i in range(spares)]
        adapter["raid"] = {"maxVolumes": 4, "maxPhysDisks": max(14, raid)}
    return {
        "description": "%d disks, %d of them RAID physical disks" % (disks, raid),
        "adapters": [adapter],
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("disks", type=int)
    parser.add_argument("--raid", type=int, default=3)
    args = parser.parse_args()
    json.dump(topology(args.disks, args.raid), sys.stdout, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
