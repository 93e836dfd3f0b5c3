#!/usr/bin/env python3
"""Runs keldru and keldru-report against the simulated controller from two
build trees and compares everything that can be seen: the state each
preset or topology makes, and for each run its standard output, standard
error, exit status, request trace, the files it writes and the state it
leaves; the new tree's runs are repeated without a trace, which must
answer alike, and (when the new tree has keldru-capture) under
keldru-capture, which must answer alike and send the same requests.

Each preset or topology gets one sequence on one state: LIST, then every
command of the command table on controller 0 (and on controller 1 where
there is one), the questions answered on standard input, and keldru-report
in its modes (the check and the exposition in both readings) before and
after. The Volume IDs and Enclosure:Bay designations the commands name are
taken from the old tree's DISPLAY of the fresh state.

    bench/compare.py OLD_TREE NEW_TREE [TOPOLOGY...]

A tree is a build directory (keldru, keldru-report, qevsim, libqevsim.so and the
presets below share/qevsim/presets), for example a copy of build/ taken
before a change. Topology files given after the trees are compared too
(for example tests/data/topologies/*.json). Exits 1 and names every
difference, 0 when the two trees answer alike.
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import topology  # noqa: E402

# The prompts of every run are answered on standard input: the first
# question "YES", the last-chance question "NO".
ANSWERS = b"YES\nNO\n"

# keldru-report's document, check and exposition, the latter two in the
# RAID reading and in the whole inventory's.
REPORT_MODES = [[], ["--check"], ["--prometheus"], ["--check", "--full"], ["--prometheus", "--full"]]


def choices(display):
    """What the sequence of one controller acts on, taken from the first
    DISPLAY of the old tree: Volume IDs (inactive ones apart), volume
    members, hot spares and ready disks by Enclosure:Bay."""
    text = display.decode("latin-1")
    volumes, inactive, members, spares, ready = [], [], [], [], []
    for block in text.split("IR volume ")[1:]:
        m = re.search(r"Volume ID\s+: (\d+)", block)
        if m:
            volumes.append(m.group(1))
            if re.search(r"Status of volume\s+: Inactive", block):
                inactive.append(m.group(1))
        members += [p for p in re.findall(r"PHY\[\d+\] Enclosure#/Slot#\s+: (\d+:\d+)", block)
                    if not p.startswith("0:")]
    by_kind = {}
    for device in text.split("\nDevice is a ")[1:]:
        encl = re.search(r"Enclosure #\s+: (\d+)", device)
        slot = re.search(r"Slot #\s+: (\d+)", device)
        state = re.search(r"State\s+: (.*)", device)
        kind = re.search(r"Drive Type\s+: (\S+)", device)
        if not (encl and slot and state) or encl.group(1) == "0":
            continue
        where = encl.group(1) + ":" + slot.group(1)
        if state.group(1).startswith("Hot Spare"):
            spares.append(where)
        elif state.group(1).startswith("Ready") and device.startswith("Hard disk"):
            ready.append(where)
            by_kind.setdefault(kind.group(1) if kind else "", []).append(where)

    def pick(items, i, fallback):
        return items[i] if len(items) > i else fallback

    # Pairs of ready disks of one kind (SAS_HDD, SATA_SSD, ...) for the
    # volumes the sequence makes, then the ready disks left for a hot spare
    # and a boot slot.
    pairs = [disks[i:i + 2] for disks in by_kind.values() for i in range(0, len(disks) - 1, 2)]
    used = [d for pair in pairs[:2] for d in pair]
    rest = [d for d in ready if d not in used] + used
    pairs += [["1:3", "1:4"], ["1:4", "1:5"]]

    return {
        "volume": pick(volumes, 0, "320"), "volume2": pick(volumes, 1, pick(volumes, 0, "321")),
        "last_volume": volumes[-1] if volumes else "322", "inactive": pick(inactive, 0, pick(volumes, 0, "323")),
        "member": pick(members, 0, "1:1"), "spare": pick(spares, 0, "1:6"),
        "pair": pairs[0], "pair2": pairs[1], "free": pick(rest, 0, "1:5"), "free2": pick(rest, 1, "1:6"),
    }


def controller_commands(c, x, work):
    """Every command of the command table on controller c, in an order in
    which each sees what the ones before it changed."""
    return [
        [c, "DISPLAY"],
        [c, "STATUS"],
        [c, "LOCATE", x["free"], "ON"],
        [c, "DISPLAY"],
        [c, "LOCATE", x["free"], "OFF"],
        [c, "CREATE", "RAID1", "MAX"] + x["pair"],
        [c, "CONSTCHK", x["volume"]],
        [c, "HOTSPARE", x["free"]],
        [c, "DISPLAY"],
        [c, "HOTSPARE", "DELETE", x["free"]],
        [c, "HOTSPARE", "DELETE", x["spare"]],
        [c, "HOTSPARE", x["spare"]],
        [c, "SETOFFLINE", x["member"]],
        [c, "STATUS"],
        [c, "SETONLINE", x["member"]],
        [c, "ACTIVATE", x["inactive"]],
        [c, "BOOTIR", x["volume"]],
        [c, "ALTBOOTIR", x["volume2"]],
        [c, "BOOTENCL", x["free2"]],
        [c, "ALTBOOTENCL", x["member"]],
        [c, "DISPLAY", os.path.join(work, "display.txt")],
        [c, "LOGIR", "UPLOAD", os.path.join(work, "logir.log")],
        [c, "LOGIR", "CLEAR", "noprompt"],
        [c, "DELETEVOLUME", x["last_volume"]],
        [c, "STATUS"],
        [c, "CREATE", "RAID0", "MAX"] + x["pair2"] + ["noprompt"],
        [c, "STATUS"],
        [c, "DELETE"],
        [c, "DISPLAY"],
        [c, "STATUS"],
    ]


TOPOLOGIES = [(12, 3), (100, 3), (600, 3), (1000, 3), (1000, 24)]


def presets(tree):
    return sorted(name[:-5] for name in os.listdir(os.path.join(tree, "share/qevsim/presets"))
                  if name.endswith(".json"))


def run(tree, work, state, command, traced, captured=False):
    """command: keldru's arguments, or ["keldru-report", ARGS...]; captured:
    run under the tree's keldru-capture."""
    trace = os.path.join(work, "trace")
    files = [os.path.join(work, name) for name in ("display.txt", "logir.log")]
    for path in [trace] + files:
        if os.path.exists(path):
            os.remove(path)
    program = command[0] if command[:1] == ["keldru-report"] else "keldru"
    arguments = command[1:] if program == "keldru-report" else command
    env = dict(os.environ)
    env.pop("QEVSIM_TRACE", None)
    # Simulated runs write nothing into the host's log.
    env["KELDRU_SYSLOG"] = "off"
    recording = [os.path.join(tree, "keldru-capture"), "--output", os.path.join(work, "run.capture"),
                 "--"] if captured else []
    result = subprocess.run([os.path.join(tree, "qevsim"), "exec", "--state", state] +
                            (["--trace", trace] if traced else []) +
                            ["--"] + recording + [os.path.join(tree, program)] + arguments,
                            input=ANSWERS, capture_output=True, env=env, cwd=work)
    trace_text = b""
    # A run that opened no control node (a usage error, say) leaves no trace.
    if traced and os.path.exists(trace):
        with open(trace, "rb") as f:
            trace_text = f.read()
    with open(state, "rb") as f:
        state_text = f.read()
    written = b""
    for path in files:
        if os.path.exists(path):
            with open(path, "rb") as f:
                # The log's header carries the host's clock, not the controller's.
                content = re.sub(rb"(IR Log Data Parsed: )[0-9: ]+", rb"\1<time>", f.read())
                written += path.encode() + b":\n" + content
    return {"stdout": result.stdout, "stderr": result.stderr, "status": result.returncode,
            "trace": trace_text, "state": state_text, "files": written}


def new_state(tree, state, source):
    """A fresh state of the preset or topology; the run of qevsim new."""
    for leftover in (state, state + ".lock"):
        if os.path.exists(leftover):
            os.remove(leftover)
    make = [os.path.join(tree, "qevsim"), "new"]
    make += [source[1]] if source[0] == "preset" else ["--from", source[1]]
    return subprocess.run(make + ["--state", state], capture_output=True)


def sequence(old, work, source):
    """The commands for one preset or topology, with the arguments chosen
    from what the old tree's DISPLAY shows of each controller."""
    state = os.path.join(work, "choose.json")
    if new_state(old, state, source).returncode != 0:
        return [["LIST"]]
    listing = run(old, work, state, ["LIST"], False)["stdout"].decode("latin-1")
    indexes = re.findall(r"^\s+(\d+)\s+QEV", listing, re.M) or ["0"]
    commands = [["LIST"]] + [["keldru-report"] + mode for mode in REPORT_MODES]
    for c in indexes[:2]:
        x = choices(run(old, work, state, [c, "DISPLAY"], False)["stdout"])
        commands += controller_commands(c, x, work)
        commands += [["keldru-report", "--controller", c] + mode for mode in REPORT_MODES]
    return commands


def case(tree, work, source, traced, commands, captured=False):
    """source: ("preset", name) or ("topology", path). The runs, in order,
    with the trace written or not, captured or not."""
    state = os.path.join(work, "state.json")
    made = new_state(tree, state, source)
    runs = [("new", {"status": made.returncode, "stderr": made.stderr,
                     "state": open(state, "rb").read() if made.returncode == 0 else b""})]
    if made.returncode == 0:
        for command in commands:
            runs.append((" ".join(command), run(tree, work, state, command, traced, captured)))
    return runs


def first_difference(a, b):
    la, lb = a.splitlines(), b.splitlines()
    for i, (x, y) in enumerate(zip(la, lb)):
        if x != y:
            return "line %d: %r != %r" % (i + 1, x, y)
    return "%d lines != %d lines" % (len(la), len(lb))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    old, new = (os.path.abspath(t) for t in sys.argv[1:3])
    failures = 0
    compared = 0
    with tempfile.TemporaryDirectory() as work:
        sources = [("preset", p) for p in presets(new)]
        for disks, raid in TOPOLOGIES:
            path = os.path.join(work, "topology-%d-%d.json" % (disks, raid))
            with open(path, "w") as f:
                import json
                json.dump(topology.topology(disks, raid), f)
            sources.append(("topology", path))
        sources += [("topology", os.path.abspath(path)) for path in sys.argv[3:]]
        for source in sources:
            name = source[1] if source[0] == "preset" else os.path.basename(source[1])
            # Traced, and again untraced: the trace must not change an answer.
            commands = sequence(old, work, source)
            old_runs = case(old, work, source, True, commands)
            new_runs = case(new, work, source, True, commands)
            plain_runs = case(new, work, source, False, commands)
            # Recorded by keldru-capture: the same answers and requests.
            if os.path.exists(os.path.join(new, "keldru-capture")):
                captured_runs = case(new, work, source, True, commands, True)
                for (what, a), (_, b) in zip(old_runs, captured_runs):
                    for key in a:
                        compared += 1
                        if a[key] != b[key]:
                            failures += 1
                            print("%s: %s (captured): %s differs" % (name, what, key))
            for (what, a), (_, b) in zip(old_runs, plain_runs):
                for key in ("stdout", "stderr", "status", "state", "files"):
                    compared += 1
                    if a.get(key) != b.get(key):
                        failures += 1
                        print("%s: %s (untraced): %s differs" % (name, what, key))
            for (what, a), (_, b) in zip(old_runs, new_runs):
                for key in a:
                    compared += 1
                    if a[key] != b[key]:
                        failures += 1
                        detail = first_difference(a[key], b[key]) if isinstance(a[key], bytes) else \
                            "%r != %r" % (a[key], b[key])
                        print("%s: %s: %s differs: %s" % (name, what, key, detail))
            if len(old_runs) != len(new_runs):
                failures += 1
                print("%s: %d runs != %d runs" % (name, len(old_runs), len(new_runs)))
            print("%s: %d runs compared" % (name, len(new_runs)))
    print("%d comparisons, %d differences" % (compared, failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
