"""What a host's changes during a morph session leave, in DawDreamer (a JUCE-based host).

  /usr/bin/python3 dawdreamer-morph-host-changes.py DAWDREAMER_DIR BUNDLE [REPEATS]

A new instance starts on a starter preset with MORPH on, so a morph session is open. The host then
changes the patch while it plays: set_parameter (a write through the controller) and set_automation
(automation in the process data) of the main filter's note switch ("main hz midi note mode", outside
the morph field), and of drive, then MORPH off. The patch identity in the state the host saves must
be the starter's, not marked modified: the host's changes are not the session's. One line a case,
then a verdict.
"""
import sys

sys.path.insert(0, sys.argv[1])
import dawdreamer as daw  # noqa: E402
import numpy as np  # noqa: E402
from dawdreamer_state import component_state, identity  # noqa: E402

BUNDLE = sys.argv[2]
REPEATS = int(sys.argv[3]) if len(sys.argv) > 3 else 3
RATE, BLOCK = 48000, 512


def automation(values, seconds):
    # one value a block, held through it
    n = int(seconds * RATE)
    out = np.zeros(n, dtype=np.float32)
    step = n // len(values)
    for k, v in enumerate(values):
        out[k * step:] = v
    return out


def run(case, repeat):
    engine = daw.RenderEngine(RATE, BLOCK)
    p = engine.make_plugin_processor("v%d" % repeat, BUNDLE)
    index = {p.get_parameter_name(i): i for i in range(p.get_plugin_parameter_size())}
    DRIVE, NOTE_ON, MORPH_ON = index["drive"], index["main hz midi note mode"], index["morph active"]
    engine.load_graph([(p, [])])
    engine.render(0.2)  # idle work runs: the session is found open
    start = identity(component_state(p))
    morph = p.get_parameter(MORPH_ON)
    note = round(p.get_parameter(NOTE_ON))
    other = 1.0 - note
    if case == "set_parameter":
        p.set_parameter(NOTE_ON, other)
        engine.render(0.1)
        p.set_parameter(DRIVE, 0.7)
        engine.render(0.1)
        ends = other
    elif case == "automation back to the preset's value":
        p.set_automation(NOTE_ON, automation([other, note, other, note], 0.4))
        engine.render(0.4)
        p.set_automation(NOTE_ON, automation([note], 0.1))
        engine.render(0.1)
        ends = note
    else:  # automation to another value
        p.set_automation(NOTE_ON, automation([note, other, note, other], 0.4))
        engine.render(0.4)
        p.set_automation(NOTE_ON, automation([other], 0.1))
        engine.render(0.1)
        ends = other
    p.set_automation(NOTE_ON, automation([ends], 0.1))
    p.set_parameter(MORPH_ON, 0.0)
    engine.render(0.2)
    after = identity(component_state(p))
    played = round(p.get_parameter(NOTE_ON))
    ok = start is not None and after == start and start[2] == 0 and played == round(ends)
    print("%-40s run %d: morph %.0f, start %s -> after MORPH off %s, note switch %d (host left %d): %s"
          % (case, repeat, morph, start, after, played, round(ends), "ok" if ok else "WRONG"))
    return ok


cases = ["set_parameter", "automation back to the preset's value", "automation to another value"]
results = [run(c, r) for c in cases for r in range(REPEATS)]
print("verdict: %d of %d runs keep the starter's identity unmodified" % (sum(results), len(results)))
sys.exit(0 if all(results) else 1)
