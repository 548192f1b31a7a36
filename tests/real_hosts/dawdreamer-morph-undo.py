"""A new instance's first MORPH off, then the strip's Undo, in DawDreamer's editor window.

  xrun /usr/bin/python3 dawdreamer-morph-undo.py DAWDREAMER_DIR BUNDLE OUT [REPEATS]

(run on an X server with a window manager and an XSETTINGS manager, as xrun beside it gives: fluxbox,
since under openbox the editor's window died with BadWindow in X_QueryTree in 1 of 3 runs; needs
numpy, xdotool, x11-utils and ImageMagick). A new instance starts on a starter preset with
MORPH on. Its editor is opened (open_editor), and clicked at the view's coordinates: the MORPH
toggle (104,83), then the preset strip's Undo (508,9). The clicks are checked by what they leave,
not by the picture (the screenshots are for a reader): the view's height (620 px with MORPH on,
200 px with it off) and the patch identity record in the state the host saves,
read before the editor opens and after it closes, in three new instances: MORPH off; MORPH off and
Undo; MORPH off, Undo and Undo again. Expected: MORPH off leaves no preset named; Undo gives back the starter's identity,
unmodified. NO_RENDER=1: nothing rendered before the editor opens. Screenshots OUT/N-*.png. One
line a run, then a verdict.
"""
import os
import re
import subprocess
import sys
import threading
import time

sys.path.insert(0, sys.argv[1])
import dawdreamer as daw  # noqa: E402
from dawdreamer_state import component_state, identity  # noqa: E402

BUNDLE, OUT = sys.argv[2], sys.argv[3]
REPEATS = int(sys.argv[4]) if len(sys.argv) > 4 else 1
os.makedirs(OUT, exist_ok=True)


def sh(c):
    return subprocess.run(c, shell=True, capture_output=True, text=True).stdout.strip()


def state_identity(p):
    found = identity(component_state(p))
    return "%d,%d,%d,%s" % found if found else None


def view(wid):
    """x, y, w, h of the plug-in's view (the deepest window 940 px wide under the editor window)."""
    line = ""
    for ln in sh("xwininfo -tree -id %s" % wid).splitlines():
        if re.search(r" 940x\d+\+", ln):
            line = ln
    if not line:
        return None
    h = int(re.search(r" 940x(\d+)\+", line).group(1))
    x, y = [int(v) for v in line.split()[-1].split("+")[1:3]]
    return x, y, 940, h


def drive(p, morph_index, clicks, log, tag):
    """Runs in a thread while open_editor() holds the main thread; closes the editor at the end."""
    wid = None
    for _ in range(100):
        ids = sh("xdotool search --onlyvisible --name 'Vemlor'").split()
        if ids:
            wid = ids[-1]
            break
        time.sleep(0.1)
    if not wid:
        log.append("no editor window")
        return
    sh("xdotool windowmove --sync %s 0 0" % wid)
    time.sleep(2)
    v = view(wid)
    log.append("opened: view %s, morph %.0f" % (v, p.get_parameter(morph_index)))
    sh("import -window root %s/%s-0-opened.png" % (OUT, tag))
    if v:
        x, y = v[0], v[1]
        for k, (name, cx, cy) in enumerate(clicks, 1):
            sh("xdotool mousemove %d %d click 1" % (x + cx, y + cy))
            time.sleep(2)
            v2 = view(wid)
            log.append("%s clicked: view %s, morph %.0f" % (name, v2, p.get_parameter(morph_index)))
            sh("import -window root %s/%s-%d-%s.png" % (OUT, tag, k, name.replace(" ", "-")))
    sh("xdotool windowactivate --sync %s; xdotool key alt+F4" % wid)
    time.sleep(1)
    if sh("xdotool search --onlyvisible --name 'Vemlor'"):
        # the window manager's close did not end open_editor: close it as a user would not
        sh("xdotool search --onlyvisible --name 'Vemlor' | xargs -r -n1 xdotool windowclose")


def instance(name):
    engine = daw.RenderEngine(48000, 512)
    p = engine.make_plugin_processor(name, BUNDLE)
    index = {p.get_parameter_name(i): i for i in range(p.get_plugin_parameter_size())}
    engine.load_graph([(p, [])])
    if not os.environ.get("NO_RENDER"):
        engine.render(0.2)  # the host plays a little first (and writes its values to the plug-in)
    return engine, p, index["morph active"]


def session(n, tag, clicks):
    """A new instance, its editor opened and clicked; the identity before and after, and the log."""
    engine, p, morph = instance("%s%d" % (tag, n))
    log = []
    before = state_identity(p)
    t = threading.Thread(target=drive, args=(p, morph, clicks, log, "%d-%s" % (n, tag)), daemon=True)
    t.start(); p.open_editor(); t.join(5)
    after = state_identity(p)
    print("run %d, %s: start %s -> %s; %s" % (n, " + ".join(c[0] for c in clicks), before, after, "; ".join(log)))
    took = any(s.startswith("morph off clicked: view (") and s.split(";")[0].endswith(", 200)") or
               ("morph off clicked" in s and ", 940, 200)" in s) for s in log)
    return before, after, took


OFF, UNDO = ("morph off", 104, 83), ("undo", 508, 9)


def run(n):
    a0, a1, a_took = session(n, "a", [OFF])                             # MORPH off only
    b0, b1, b_took = session(n, "b", [OFF, UNDO])                       # MORPH off, Undo
    c0, c1, _ = session(n, "c", [OFF, UNDO, ("undo again", 508, 9)])    # and Undo again
    off_ok = a_took and a0 is not None and a0.startswith("1,") and a1 != a0
    back = b_took and b0 is not None and b0.startswith("1,") and b1 == b0
    print("run %d: MORPH off took and left no preset named: %s; Undo gave back the starter with its name: %s; "
          "Undo again: %s" % (n, "yes" if off_ok else "NO", "yes" if back else "NO (%s, started on %s)" % (b1, b0),
                              "the starter still" if c1 == c0 else c1))
    sys.stdout.flush()
    return back


results = [run(n) for n in range(1, REPEATS + 1)]
print("verdict: %d of %d runs back on the starter after MORPH off and Undo" % (sum(results), len(results)))
