#!/usr/bin/env python3
"""The cost of keldru's reporting commands against topologies of growing size.

    bench/bench.py [--build DIR] [--out DIR] [--disks 12,100,...] [--raid 3]
                   [--more-raid 24] [--runs N] [--service KIND=SECONDS ...]
                   [--no-callgrind] [--quick]

For LIST, DISPLAY and STATUS, and keldru-report's document (REPORT), check
(CHECK) and exposition (PROM, and PROMFULL of the whole inventory), on topologies of 12 to 1000 disks (see
bench/topology.py), at a fixed number of RAID physical disks and in a
second series with more of them, it reports:

- requests, by kind and per disk, counted from the simulator's trace;
- keldru's own instructions, per request and per disk, from a callgrind
  profile of keldru under the preload library (no launcher): everything
  the preload library does, with what it calls, is the simulator's, the
  dynamic loader's own instructions are the loader's, the rest keldru's.
  Per disk is what a disk adds: keldru's instructions less those of the
  same command on the adapter with the RAID physical disks alone,
  divided by the disks beyond those;
- modelled device time: the request counts times a service time per
  request kind (--service, defaults below), computed, never slept; the
  BIOS image upload's pauses (10 ms before each chunk that carries data)
  are reported apart;
- wall time: the whole run through `qevsim exec`, keldru under the preload
  library alone (the best of --runs), and that time split by the
  instruction shares of keldru, simulator and loader.

It writes DIR/results.tsv, DIR/table.txt and, with gnuplot, DIR/cost.png.
"""
import argparse
import collections
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import topology  # noqa: E402

# Label, program of the build tree, arguments.
COMMANDS = [("LIST", "keldru", ["LIST"]), ("DISPLAY", "keldru", ["0", "DISPLAY"]),
            ("STATUS", "keldru", ["0", "STATUS"]), ("REPORT", "keldru-report", []),
            ("CHECK", "keldru-report", ["--check"]), ("PROM", "keldru-report", ["--prometheus"]),
            ("PROMFULL", "keldru-report", ["--prometheus", "--full"])]

# Seconds per request kind a real adapter might take (configurable).
SERVICE = {
    "IOC_INFO": 0.00002, "MAPPING": 0.00002, "IOC_FACTS": 0.0001, "CONFIG": 0.0002,
    "SCSI_IO": 0.0005, "RAID_SCSI_IO": 0.0005, "SATA_PASSTHROUGH": 0.0005, "SEP": 0.0005,
    "RAID_ACTION": 0.001, "FW_UPLOAD": 0.001, "default": 0.0002,
}
BIOS_CHUNK_PAUSE = 0.010


def request_kinds(trace_path):
    kinds = collections.Counter()
    pauses = 0
    with open(trace_path) as f:
        for line in f:
            fields = line.split()
            if not fields or fields[0] != "ioctl":
                continue
            kind = fields[2]
            if kind in ("MPI32", "MPI64"):
                kind = next((x[9:] for x in fields if x.startswith("function=")), "MPI")
            kinds[kind] += 1
            if kind == "FW_UPLOAD":
                size = next((x[5:] for x in fields if x.startswith("size=")), "0")
                if int(size, 0) != 0:
                    pauses += 1
    return kinds, pauses


def split_profile(path):
    """(total, simulator, loader) instructions of a callgrind profile."""
    names = {}

    def name(text):
        m = re.match(r"\((\d+)\)(?: (.*))?", text)
        if not m:
            return text
        if m.group(2) is not None:
            names[m.group(1)] = m.group(2)
            return m.group(2)
        return names[m.group(1)]

    total = simulator = loader = 0
    ob = cob = ""
    in_call = False
    with open(path) as f:
        for line in f:
            if line.startswith("ob="):
                ob, cob = name(line[3:].strip()), ""
            elif line.startswith("cob="):
                cob = name(line[4:].strip())
            elif line.startswith("calls="):
                in_call = True
            elif line[:1].isdigit() or line[:1] in "+-*":
                parts = line.split()
                cost = int(parts[1]) if len(parts) > 1 else 0
                if in_call:
                    # What a call into the preload library costs, from outside it.
                    if "libqevsim" in (cob or ob) and "libqevsim" not in ob:
                        simulator += cost
                    in_call, cob = False, ""
                else:
                    total += cost
                    if "/ld-linux" in ob:
                        loader += cost
    return total, simulator, loader


def report_cost(rows, baseline):
    """DISPLAY's report section lists at most 512 devices: its cost is
    LIST's discovery for every disk plus the report for every device it
    lists. What a listed device adds beyond discovery: DISPLAY's
    instructions less LIST's, against the same difference on the
    baseline, divided by the devices listed beyond the baseline's."""
    if baseline is None:
        return
    by = {r["command"]: r for r in rows}
    display, listing = by.get("DISPLAY"), by.get("LIST")
    base_display, base_listing = baseline.get("DISPLAY"), baseline.get("LIST")
    if None in (display, listing, base_display, base_listing) or "keldru_ir" not in display:
        return
    extra = display["listed"] - base_display["listed"]
    if extra > 0:
        display["report_ir_per_listed"] = ((display["keldru_ir"] - listing["keldru_ir"]) -
                                           (base_display["keldru_ir"] - base_listing["keldru_ir"])) / extra


class Bench:
    def __init__(self, args):
        self.build = os.path.abspath(args.build)
        self.args = args
        self.work = tempfile.mkdtemp(prefix="keldru-bench.")
        self.service = dict(SERVICE)
        for item in args.service:
            kind, _, seconds = item.partition("=")
            self.service[kind] = float(seconds)

    def state(self, disks, raid):
        path = os.path.join(self.work, "state-%d-%d.json" % (disks, raid))
        topo = os.path.join(self.work, "topology-%d-%d.json" % (disks, raid))
        with open(topo, "w") as f:
            json.dump(topology.topology(disks, raid), f)
        subprocess.run([os.path.join(self.build, "qevsim"), "new", "--from", topo, "--state", path],
                       check=True, stdout=subprocess.DEVNULL)
        return path

    def env(self, state, trace=None):
        env = dict(os.environ)
        env.pop("QEVSIM_TRACE", None)
        env["QEVSIM_STATE"] = state
        # Simulated runs write nothing into the host's log.
        env["KELDRU_SYSLOG"] = "off"
        env["LD_PRELOAD"] = os.path.join(self.build, "libqevsim.so")
        if trace:
            env["QEVSIM_TRACE"] = trace
        return env

    def program(self, name, argv):
        return [os.path.join(self.build, name)] + argv

    def best_wall(self, argv, env):
        best = None
        for _ in range(self.args.runs):
            start = time.perf_counter()
            subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            elapsed = time.perf_counter() - start
            best = elapsed if best is None or elapsed < best else best
        return best

    def profile(self, argv, state):
        out = os.path.join(self.work, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + argv,
                       env=self.env(state), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        result = split_profile(out)
        os.remove(out)
        return result

    def measure(self, disks, raid, baseline):
        state = self.state(disks, raid)
        rows = []
        for label, name, args in COMMANDS:
            argv = self.program(name, args)
            trace = os.path.join(self.work, "trace")
            if os.path.exists(trace):
                os.remove(trace)
            report = subprocess.run(argv, env=self.env(state, trace), stdout=subprocess.PIPE,
                                    check=False).stdout.decode("latin-1")
            kinds, pauses = request_kinds(trace)
            requests = sum(kinds.values())
            device = sum(n * self.service.get(k, self.service["default"]) for k, n in kinds.items())
            row = {"command": label, "disks": disks, "raid": raid, "requests": requests,
                   "kinds": dict(kinds), "device_s": device, "bios_pause_s": pauses * BIOS_CHUNK_PAUSE}
            if label == "DISPLAY":
                row["listed"] = sum(1 for line in report.splitlines() if line.startswith("Device is a"))
            row["wall_exec_s"] = self.best_wall([os.path.join(self.build, "qevsim"), "exec", "--state", state,
                                                 "--"] + argv, dict(os.environ))
            row["wall_s"] = self.best_wall(argv, self.env(state))
            if self.args.callgrind:
                total, simulator, loader = self.profile(argv, state)
                own = total - simulator - loader
                row.update(total_ir=total, simulator_ir=simulator, loader_ir=loader, keldru_ir=own)
                row["keldru_ir_per_request"] = own / requests if requests else 0
                if baseline is not None and disks > raid:
                    base = baseline[label]["keldru_ir"]
                    row["keldru_ir_per_disk"] = (own - base) / (disks - raid)
                for part in ("keldru", "simulator", "loader"):
                    row["wall_%s_s" % part] = row["wall_s"] * row["%s_ir" % part] / total
            rows.append(row)
        report_cost(rows, baseline)
        return rows

    def run(self):
        results = []
        baselines = {}
        series = [(d, self.args.raid) for d in self.args.disks]
        if self.args.more_raid:
            series += [(d, self.args.more_raid) for d in self.args.disks if d > self.args.more_raid]
        for disks, raid in series:
            if self.args.callgrind and raid not in baselines:
                baselines[raid] = {r["command"]: r for r in self.measure(max(raid, 1), raid, None)}
            rows = self.measure(disks, raid, baselines.get(raid))
            for row in rows:
                print(format_row(row), flush=True)
            results += rows
        return results


HEADER = ("%-8s %5s %4s %7s %7s %12s %9s %9s %6s %9s %8s %7s %8s %8s %9s %9s %8s" %
          ("command", "disks", "raid", "reqs", "req/dsk", "keldru Ir", "Ir/req", "Ir/disk", "listed",
           "Ir/listed", "sim %", "ld %", "device s", "bios s", "wall s", "exec s", "keldru s"))


def format_row(r):
    ir = r.get("keldru_ir")
    return ("%-8s %5d %4d %7d %7.2f %12s %9s %9s %6s %9s %8s %7s %8.3f %8.3f %9.4f %9.4f %8s" % (
        r["command"], r["disks"], r["raid"], r["requests"], r["requests"] / r["disks"] if r["disks"] else 0,
        "%d" % ir if ir is not None else "-",
        "%.0f" % r["keldru_ir_per_request"] if ir is not None else "-",
        "%.0f" % r["keldru_ir_per_disk"] if "keldru_ir_per_disk" in r else "-",
        "%d" % r["listed"] if "listed" in r else "-",
        "%.0f" % r["report_ir_per_listed"] if "report_ir_per_listed" in r else "-",
        "%.1f" % (100.0 * r["simulator_ir"] / r["total_ir"]) if ir is not None else "-",
        "%.1f" % (100.0 * r["loader_ir"] / r["total_ir"]) if ir is not None else "-",
        r["device_s"], r["bios_pause_s"], r["wall_s"], r["wall_exec_s"],
        "%.4f" % r["wall_keldru_s"] if ir is not None else "-"))


def plot(results, out):
    if not shutil.which("gnuplot"):
        print("bench: no gnuplot, no plot", file=sys.stderr)
        return
    data = os.path.join(tempfile.mkdtemp(prefix="keldru-plot."), "plot.dat")
    blocks = []
    with open(data, "w") as f:
        for label, _, _ in COMMANDS:
            rows = [r for r in results if r["command"] == label and "keldru_ir_per_disk" in r and r["disks"]
                    and r["raid"] == min(x["raid"] for x in results if x["disks"])]
            f.write("# %s\n" % label)
            for r in rows:
                f.write("%d %f %f %f %s\n" % (r["disks"], r["keldru_ir_per_disk"], r["requests"] / r["disks"],
                                              r["device_s"], "%f" % r["report_ir_per_listed"]
                                              if "report_ir_per_listed" in r else "?"))
            f.write("\n\n")
            blocks.append(label)
    script = ["set terminal png size 1000,700", "set output '%s'" % os.path.join(out, "cost.png"),
              "set multiplot layout 2,1 title 'keldru cost against disks (fixed RAID physical disks)'",
              "set logscale x", "set xlabel 'disks'", "set ylabel 'keldru instructions per disk'",
              "set yrange [0:*]", "set key bottom right", "set datafile missing '?'",
              "plot " + ", ".join("'%s' index %d using 1:2 with linespoints title '%s'" % (data, i, b)
                                  for i, b in enumerate(blocks)) +
              ", '%s' index %d using 1:5 with linespoints title 'DISPLAY report, per device listed'" %
              (data, blocks.index("DISPLAY")),
              "set ylabel 'modelled device seconds'", "set logscale y",
              "plot " + ", ".join("'%s' index %d using 1:4 with linespoints title '%s'" % (data, i, b)
                                  for i, b in enumerate(blocks)),
              "unset multiplot"]
    try:
        subprocess.run(["gnuplot"], input="\n".join(script).encode(), check=True)
    finally:
        shutil.rmtree(os.path.dirname(data), ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--out", default="bench/out")
    parser.add_argument("--disks", default="12,50,100,250,500,1000")
    parser.add_argument("--raid", type=int, default=3)
    parser.add_argument("--more-raid", type=int, default=24)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--service", action="append", default=[])
    parser.add_argument("--no-callgrind", dest="callgrind", action="store_false")
    parser.add_argument("--quick", action="store_true", help="12 and 24 disks, one run, no second series")
    args = parser.parse_args()
    args.disks = [int(d) for d in args.disks.split(",")]
    if args.quick:
        args.disks, args.runs, args.more_raid = [12, 24], 1, 0
    if args.callgrind and not shutil.which("valgrind"):
        sys.exit("bench: valgrind is needed (or --no-callgrind)")
    os.makedirs(args.out, exist_ok=True)
    bench = Bench(args)
    try:
        print(HEADER, flush=True)
        results = bench.run()
    finally:
        shutil.rmtree(bench.work, ignore_errors=True)
    with open(os.path.join(args.out, "results.tsv"), "w") as f:
        keys = ["command", "disks", "raid", "requests", "keldru_ir", "keldru_ir_per_request", "keldru_ir_per_disk",
                "listed", "report_ir_per_listed",
                "simulator_ir", "loader_ir", "total_ir", "device_s", "bios_pause_s", "wall_s", "wall_exec_s",
                "wall_keldru_s", "wall_simulator_s", "wall_loader_s", "kinds"]
        f.write("\t".join(keys) + "\n")
        for r in results:
            f.write("\t".join(json.dumps(r.get(k, "")) if k == "kinds" else str(r.get(k, "")) for k in keys) + "\n")
    with open(os.path.join(args.out, "table.txt"), "w") as f:
        f.write(HEADER + "\n")
        for r in results:
            f.write(format_row(r) + "\n")
        f.write("\nrequests by kind:\n")
        for r in results:
            f.write("%-8s %5d %4d %s\n" % (r["command"], r["disks"], r["raid"],
                                          " ".join("%s=%d" % kv for kv in sorted(r["kinds"].items()))))
    plot(results, args.out)
    print("bench: wrote %s" % args.out)


if __name__ == "__main__":
    main()
