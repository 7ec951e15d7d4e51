#!/usr/bin/env python3
"""The layer checker on a small tree that breaks the layers in every way it knows."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
fixture = os.path.join(here, "fixture")
result = subprocess.run(
    [sys.executable, os.path.join(here, "check_layers.py"), "--root", fixture,
     "--table", os.path.join(fixture, "allowed_edges.txt")],
    capture_output=True, text=True)
lines = result.stdout.splitlines()
expected = [
    'cli/Main.cpp:2: #include <QString>: cli may not use Qt',
    'cli/Main.cpp:3: #include "../gui/core/Context.h": cli -> gui/core is not an allowed edge',
    'cli/Main.cpp:4: #include "Missing.h": names no file of the project',
    'gui/core/Context.h:3: #include "run/Screen.h": gui/core -> gui/run is not an allowed edge',
    # A form's custom widget: uic includes its header into the form's code.
    'gui/core/Panel.ui:15: <header>run/Screen.h</header>: gui/core -> gui/run is not an allowed '
    'edge',
    'tests/gui/run/ScreenTest.cpp:3: #include "../core/Helper.h": reaches into another test '
    'folder (tests/gui/core/Helper.h)',
]
faults = []
if result.returncode != 1:
    faults.append(f"exit code {result.returncode}, not 1")
for line in expected:
    if line not in lines:
        faults.append(f"missing: {line}")
unexpected = [line for line in lines[:-1] if line not in expected]
for line in unexpected:
    faults.append(f"unexpected: {line}")
if faults:
    print("\n".join(faults))
    print("--- checker output ---\n" + result.stdout + result.stderr)
    sys.exit(1)
print("the checker names each forbidden edge with its file and line")
