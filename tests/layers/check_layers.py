#!/usr/bin/env python3
"""Holds the tree to its layers: every #include of the project's sources, and every header that
a Designer form (.ui) names for a custom widget (uic writes it into the form's code as an
include), is resolved to the part it lands in, and any edge between parts that the table does not
allow is reported with its file and line.

    check_layers.py [--root DIR] [--table FILE]

The table (allowed_edges.txt beside this script by default) has one line a rule:
    part <folder> may: <part> ... [system] [qt]
    search <folder>                     a folder where bare include names are also looked for
    exception <file> -> <file>          one designed edge between two files
    ignore <folder>                     not read at all
A part may always include itself. "system" allows the system's own headers, "qt" Qt's headers.
Tests and benchmarks are one part each, "tests" and "bench": they may include the parts the
table gives them, tests/support, and (tests) files of the test folder they live in, never a
sibling test folder's.
"""
import argparse
import os
import re
import sys

SOURCE_ENDINGS = (".h", ".hpp", ".c", ".cc", ".cpp", ".ui")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
# A custom widget's header in a form; location="global" makes uic write it in <>.
FORM_HEADER = re.compile(r'<header(?:\s+location="(global|local)")?\s*>\s*([^<]+?)\s*</header>')
QT_HEADER = re.compile(r"^(Q[A-Za-z0-9]*|Qt[A-Za-z0-9]*/.*|Qt[A-Za-z]+)$")


class Table:
    def __init__(self, path):
        self.parts = {}       # folder -> set of allowed parts and the words "system", "qt"
        self.search = []
        self.exceptions = set()
        self.ignore = []
        with open(path, encoding="utf-8") as handle:
            for number, raw in enumerate(handle, 1):
                line = raw.split("#", 1)[0].strip()
                if not line:
                    continue
                word, _, rest = line.partition(" ")
                rest = rest.strip()
                if word == "part":
                    folder, _, allowed = rest.partition(" may:")
                    self.parts[folder.strip()] = set(allowed.split())
                elif word == "search":
                    self.search.append(rest)
                elif word == "exception":
                    source, _, target = rest.partition("->")
                    self.exceptions.add((source.strip(), target.strip()))
                elif word == "ignore":
                    self.ignore.append(rest.rstrip("/"))
                else:
                    raise SystemExit(f"{path}:{number}: unknown rule '{word}'")

    def part_of(self, path):
        best = None
        for folder in self.parts:
            if path == folder or path.startswith(folder + "/"):
                if best is None or len(folder) > len(best):
                    best = folder
        return best


def inside(path, folder):
    return path == folder or path.startswith(folder + "/")


def sources(root, table):
    for folder, dirs, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        relative = "" if relative == "." else relative
        dirs[:] = sorted(d for d in dirs
                         if not d.startswith(".") and not d.startswith("build")
                         and not any(inside(os.path.join(relative, d), i) for i in table.ignore))
        for name in sorted(files):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.join(relative, name) if relative else name


def resolve(root, table, includer, name):
    """The project file an include names, relative to the root, or None for a system header."""
    candidates = [os.path.join(os.path.dirname(includer), name)]
    candidates += [os.path.join(folder, name) for folder in table.search]
    for candidate in candidates:
        candidate = os.path.normpath(candidate)
        if not candidate.startswith("..") and os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def test_area(table, path):
    """The test folder a test file lives in: tests/ plus the part it mirrors."""
    mirrored = table.part_of(path[len("tests/"):])
    if mirrored is not None:
        return "tests/" + mirrored
    pieces = path.split("/")
    return "/".join(pieces[:3]) if len(pieces) > 3 else "/".join(pieces[:2])


def includes(path, lines):
    """(line number, quote, name, how the file writes it) of each include a file makes."""
    if path.endswith(".ui"):
        inside_widget = False
        for number, line in enumerate(lines, 1):
            if "<customwidget>" in line:
                inside_widget = True
            if inside_widget:
                for match in FORM_HEADER.finditer(line):
                    quote = "<" if match.group(1) == "global" else '"'
                    yield number, quote, match.group(2), match.group(0)
            if "</customwidget>" in line:
                inside_widget = False
        return
    for number, line in enumerate(lines, 1):
        match = INCLUDE.match(line)
        if match:
            quote, name = match.group(1), match.group(2)
            closing = '"' if quote == '"' else ">"
            yield number, quote, name, f"#include {quote}{name}{closing}"


def check(root, table):
    faults = []
    for path in sources(root, table):
        part = table.part_of(path)
        if part is None:
            faults.append(f"{path}: lies in no part of the table")
            continue
        allowed = table.parts[part]
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as handle:
            lines = handle.readlines()
        for number, quote, name, written in includes(path, lines):
            target = resolve(root, table, path, name)
            where = f"{path}:{number}: {written}"
            if target is None:
                if quote == '"':
                    faults.append(f"{where}: names no file of the project")
                elif QT_HEADER.match(name):
                    if "qt" not in allowed:
                        faults.append(f"{where}: {part} may not use Qt")
                elif "system" not in allowed:
                    faults.append(f"{where}: {part} may not use the system's headers")
                continue
            target_part = table.part_of(target)
            if (path, target) in table.exceptions or target_part == part:
                if part == "tests" and not (inside(target, test_area(table, path))
                                            or inside(target, "tests/support")):
                    faults.append(f"{where}: reaches into another test folder ({target})")
                continue
            if target_part == "tests" and not inside(target, "tests/support"):
                faults.append(f"{where}: reaches into a test folder ({target})")
            elif target_part not in allowed:
                faults.append(f"{where}: {part} -> {target_part} is not an allowed edge")
    return faults


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("--table", default=os.path.join(here, "allowed_edges.txt"))
    arguments = parser.parse_args()
    table = Table(arguments.table)
    faults = check(arguments.root, table)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the layers ({arguments.table})")
        return 1
    print("every include keeps to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
