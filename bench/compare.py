#!/usr/bin/env python3
"""Runs keldru against the simulated controller from two build trees and
compares everything that can be seen: the state each preset or topology
makes, and for each command its standard output, standard error, exit
status, request trace and the state it leaves; the new tree's runs are
repeated without a trace, which must answer alike.

    bench/compare.py OLD_TREE NEW_TREE [TOPOLOGY...]

A tree is a build directory (keldru, qevsim, libqevsim.so and the
presets below share/qevsim/presets), for example a copy of build/ taken
before a change. Topology files given after the trees are compared too
(for example tests/data/topologies/*.json). Exits 1 and names every
difference, 0 when the two trees answer alike.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import topology  # noqa: E402

# Run in this order on one state, so a command that changes the controller
# is compared by what the following ones see.
COMMANDS = [
    ["LIST"],
    ["0", "DISPLAY"],
    ["0", "STATUS"],
    ["0", "LOCATE", "1:3", "ON"],
    ["0", "DISPLAY"],
    ["0", "CREATE", "RAID0", "MAX", "1:4", "1:5", "noprompt"],
    ["0", "SETOFFLINE", "1:1"],
    ["0", "STATUS"],
    ["0", "LOGIR", "CLEAR", "noprompt"],
    ["0", "DISPLAY"],
]

TOPOLOGIES = [(12, 3), (100, 3), (600, 3), (1000, 3), (1000, 24)]


def presets(tree):
    return sorted(name[:-5] for name in os.listdir(os.path.join(tree, "share/qevsim/presets"))
                  if name.endswith(".json"))


def run(tree, work, state, command, traced):
    trace = os.path.join(work, "trace")
    if os.path.exists(trace):
        os.remove(trace)
    env = dict(os.environ)
    env.pop("QEVSIM_TRACE", None)
    result = subprocess.run([os.path.join(tree, "qevsim"), "exec", "--state", state] +
                            (["--trace", trace] if traced else []) +
                            ["--", os.path.join(tree, "keldru")] + command,
                            stdin=subprocess.DEVNULL, capture_output=True, env=env)
    trace_text = b""
    if traced:
        with open(trace, "rb") as f:
            trace_text = f.read()
    with open(state, "rb") as f:
        state_text = f.read()
    return {"stdout": result.stdout, "stderr": result.stderr, "status": result.returncode,
            "trace": trace_text, "state": state_text}


def case(tree, work, source, traced):
    """source: ("preset", name) or ("topology", path). The runs, in order,
    with the trace written or not."""
    state = os.path.join(work, "state.json")
    for leftover in (state, state + ".lock"):
        if os.path.exists(leftover):
            os.remove(leftover)
    make = [os.path.join(tree, "qevsim"), "new"]
    make += [source[1]] if source[0] == "preset" else ["--from", source[1]]
    made = subprocess.run(make + ["--state", state], capture_output=True)
    runs = [("new", {"status": made.returncode, "stderr": made.stderr,
                     "state": open(state, "rb").read() if made.returncode == 0 else b""})]
    if made.returncode == 0:
        for command in COMMANDS:
            runs.append((" ".join(command), run(tree, work, state, command, traced)))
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
            old_runs = case(old, work, source, True)
            new_runs = case(new, work, source, True)
            plain_runs = case(new, work, source, False)
            for (what, a), (_, b) in zip(old_runs, plain_runs):
                for key in ("stdout", "stderr", "status", "state"):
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
