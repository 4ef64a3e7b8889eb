#!/usr/bin/env python3
"""Where a listed fault stands, found by its text and the lines around it, never by a line number.

Used by scripts/mutants-generate.py (the faults judged equivalent, tests/mutants-equivalent.txt)
and by scripts/mutants (the listed breakages, tests/mutants.txt).

A place is the run of whole lines that a change touches. Its context is a digest of the lines
around it: the two nearest lines that are not blank before it and the two after it, each with its
runs of blanks made one. A change keeps its key when lines are added or removed elsewhere in the
file, and loses it (the entry is reported stale) when the lines it stands in or beside change.

    scripts/mutants_keys.py apply FILE FIND REPLACE CONTEXT
        replaces FIND (\\n for a line break) by REPLACE in FILE at the one place where FIND
        stands with that context; exit 3, and a line on stderr, when there is none
    scripts/mutants_keys.py check FILE FIND CONTEXT
        the same without changing the file
    scripts/mutants_keys.py check-list LIST
        says which breakages of LIST (tests/mutants.txt) are stale
    scripts/mutants_keys.py context FILE FIND
        prints the context of each place where FIND stands in FILE, with its line number
    scripts/mutants_keys.py digest
        prints the digest of the program sources
"""

import hashlib
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# What makes up the program: a run's results hold only for the same contents of these folders.
# The tests, benchmarks and fuzz targets are not part of it.
PROGRAM_SOURCE_FOLDERS = ["platform", "frame", "archive", "drawing", "dialogs", "app", "resources"]
CONTEXT_LINES = 2


def squeeze(s):
    return " ".join(s.split())


def context_of(lines, first, last):
    """The context of lines[first..last] (indices into the file's lines, last included)."""
    before = []
    k = first - 1
    while k >= 0 and len(before) < CONTEXT_LINES:
        if lines[k].strip():
            before.insert(0, squeeze(lines[k]))
        k -= 1
    after = []
    k = last + 1
    while k < len(lines) and len(after) < CONTEXT_LINES:
        if lines[k].strip():
            after.append(squeeze(lines[k]))
        k += 1
    return hashlib.sha1("\n".join(before + ["@"] + after).encode("utf-8")).hexdigest()[:8]


def line_places(text, squeezed):
    """The runs of whole lines (first, last) whose text, runs of blanks made one, is `squeezed`."""
    lines = text.split("\n")
    out = []
    for first in range(len(lines)):
        if not lines[first].strip():
            continue
        joined = ""
        for last in range(first, len(lines)):
            part = squeeze(lines[last])
            if part:
                joined = (joined + " " + part) if joined else part
            if joined == squeezed:
                out.append((first, last))
                break
            if len(joined) >= len(squeezed) or not squeezed.startswith(joined):
                break
    return out


def text_places(text, find):
    """Each place (start, end, first line, last line) where `find` stands exactly in text."""
    out = []
    at = text.find(find)
    while at >= 0 and find:
        end = at + len(find)
        first = text.count("\n", 0, at)
        last = text.count("\n", 0, max(at, end - 1))
        out.append((at, end, first, last))
        at = text.find(find, at + 1)
    return out


def program_digest(root=HERE):
    """A digest of the program sources as they stand in the working tree (committed or not)."""
    listed = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z", "--"] +
                            PROGRAM_SOURCE_FOLDERS, cwd=root, check=True,
                            capture_output=True).stdout.decode().split("\0")
    h = hashlib.sha256()
    for f in sorted(x for x in listed if x):
        path = os.path.join(root, f)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as fh:
            data = fh.read()
        h.update(f.encode() + b"\0" + str(len(data)).encode() + b"\0" + data)
    return h.hexdigest()[:16]


def unescape(s):
    return s.replace("\\n", "\n")


def find_in_file(path, find, context):
    """(start, end) of the one place where find stands in the file with that context, or a
    string that says why there is none."""
    with open(path, encoding="utf-8") as fh:
        text = fh.read()
    lines = text.split("\n")
    places = text_places(text, find)
    here = [p for p in places if context_of(lines, p[2], p[3]) == context]
    if len(here) == 1:
        return here[0][0], here[0][1], text
    found = ", ".join(f"line {p[2] + 1} context {context_of(lines, p[2], p[3])}" for p in places)
    return (f"found {len(places)} times" + (f" ({found})" if found else "") +
            f", {len(here)} with context {context}")


def check_list(path):
    """Reads the listed breakages (blocks of name, file, test, find, context, replace)."""
    stale = 0
    count = 0
    entry = {}
    with open(path, encoding="utf-8") as fh:
        raw_lines = fh.read().split("\n") + [""]
    for raw in raw_lines:
        if raw.startswith("#"):
            continue
        if not raw.strip():
            if entry.get("name"):
                count += 1
                where = find_in_file(os.path.join(HERE, entry.get("file", "")),
                                     unescape(entry.get("find", "")), entry.get("context", ""))
                if isinstance(where, str):
                    print(f"{entry['name']:40} stale (in {entry.get('file')}: {where})")
                    stale += 1
            entry = {}
            continue
        field, _, value = raw.partition(": ")
        entry[field.rstrip(":")] = value
    if not stale:
        print(f"{count} breakages, none stale")
    return 1 if stale else 0


def main(argv):
    if len(argv) == 2 and argv[0] == "check-list":
        return check_list(argv[1])
    if len(argv) >= 1 and argv[0] == "digest":
        print(program_digest())
        return 0
    if len(argv) == 3 and argv[0] == "context":
        with open(argv[1], encoding="utf-8") as fh:
            text = fh.read()
        lines = text.split("\n")
        for _, _, first, last in text_places(text, unescape(argv[2])):
            print(f"line {first + 1}: context {context_of(lines, first, last)}")
        return 0
    if len(argv) == 5 and argv[0] in ("apply", "check"):
        path, find, replace, context = argv[1], unescape(argv[2]), unescape(argv[3]), argv[4]
        where = find_in_file(path, find, context)
        if isinstance(where, str):
            print(where, file=sys.stderr)
            return 3
        start, end, text = where
        if argv[0] == "check":
            return 0
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(text[:start] + replace + text[end:])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
