#!/usr/bin/env python3
"""Makes small faults mechanically in the program's own sources and says which ones the tests miss.

Called by scripts/mutants --generate N --seed S [--jobs J] [--list] [--only I,J...]
[--previous LOG] [FOLDER...]; scripts/mutants --generate N --help prints this.

The faults are drawn from the sources of the program's folders (platform, frame, archive, drawing,
dialogs, or the folders given), a file at a time in proportion to its lines, then a place in it
among every place where one of these changes applies:
  relop     a comparison or a logical operator replaced
  negate    the condition of an if or a while negated
  const     an integer constant moved by one; a twip measure of a layout moved by 15 (below)
  plusminus + and - swapped
  string    one character of a string literal changed
  call      one statement that calls something deleted; not a call that sets a default (below)
  bool      a returned bool inverted
  case      a case of a switch dropped
The same seed over the same sources gives the same faults.

Two rules leave out faults that no test could tell apart by construction:
- A twip measure moves by 15 twips, one pixel, since at 15 twips a pixel one twip more or less
  rounds to the same pixel (0 becomes 15). A constant is a twip measure when it is a multiple of
  15 (0 included), its file places controls in twips (it calls a function whose name ends in
  Twips), and it stands where a twip measure goes: an argument of a call whose name ends in Twips, or an argument, a field of a
  table's row or a variable (an assignment or an initialisation) whose name ends in left, top,
  width, height, margin or size (a plural too), as the parameters of the program's functions and
  named lambdas and the fields of its structures are named. A pixel figure named so in such a
  file is moved by 15 too: a larger fault, never one that cannot be told apart.
- A deleted call that only sets a property to the value its object has from the start is not
  made: setRenderHint(QPainter::Antialiasing, SmoothPixmapTransform or LosslessImageRendering,
  false) (a painter begins with them off), setLineWidth(1), setMidLineWidth(0) and
  setWordWrap(false) (a frame's or label's own values), each only while no program source sets
  the same property to another value anywhere (see DEFAULT_SETTERS).

Each fault is applied in a copy of the tree under build-mutants/ (one copy a worker, several at
once), built, and tested: the test binary of the fault's own folder first, then the other test
binaries, then the rest of the suite through ctest (the end-to-end, disk-full and print-queue
runs, and the runs at a factor). Each copy first runs every stage without a fault: a copy where any stage fails tries
nothing, and the times of that run set the time limits under a fault (four times the binary's own
time, at least a minute; in the last stage, for each test without a limit of its own (the
end-to-end tests have 300 seconds), four times its longest test, at least two minutes, and for the
whole stage four times its time, at least ten minutes). A fault is "caught" as soon as one of them
fails or outlasts its limit, and its line says what caught it: `caught (velpo_drawing_tests)`,
`caught (timeout: velpo_drawing_tests)`, `caught (end to end EndToEnd.Name)`,
`caught (timeout: end to end EndToEnd.Name)`. It is "MISSED" only when the whole suite passes,
"no build" when the broken tree does not compile.

Faults judged equivalent (no behaviour can tell them apart) are listed in
tests/mutants-equivalent.txt, and faults that a behaviour would tell apart only where the tests
cannot go (a real printer, a window manager) in tests/mutants-unreachable.txt, kept apart; both
are left out of the count, counted on their own, never tried, nor taken from an earlier run
(a judgement made since wins over an earlier result). An entry is keyed by its file, its lines before and after the change, and the
context of those lines (scripts/mutants_keys.py), never by a line number; an entry whose lines
no longer stand in its file with that context is reported stale at the start of the run.

The output's first line names the digest of the program sources (platform, frame, archive,
drawing, dialogs, app, resources; not the tests): --previous takes over an earlier run's results
only when its first line names the same digest.
"""

import argparse
import bisect
import os
import random
import re
import shutil
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
import mutants_keys  # noqa: E402  (scripts/mutants_keys.py: places, contexts, the sources' digest)

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAM_FOLDERS = ["platform", "frame", "archive", "drawing", "dialogs"]
UNIT_BINARIES = {
    "platform": "velpo_platform_tests",
    "frame": "velpo_frame_tests",
    "archive": "velpo_archive_tests",
    "drawing": "velpo_drawing_tests",
    "dialogs": "velpo_dialogs_tests",
}
# The folders whose tests see a folder's code, likeliest first after its own.
LIKELY_ORDER = ["dialogs", "drawing", "archive", "frame", "platform"]
EQUIVALENT_LIST = os.path.join(HERE, "tests", "mutants-equivalent.txt")
# Faults that a behaviour would tell apart, but only where the tests cannot go (a real printer, a
# window manager): kept apart from the equivalents, and out of the count as they are.
UNREACHABLE_LIST = os.path.join(HERE, "tests", "mutants-unreachable.txt")
JUDGED_LISTS = [(EQUIVALENT_LIST, "equivalent"), (UNREACHABLE_LIST, "cannot be reached here")]
# The last stage: the real program end to end, the disk-full and print-queue runners and the runs
# of the program drawn at a factor, through ctest. Its fault-free run in each copy sets its limits under a fault: four times the longest test
# (at least LastStageTestFloor seconds) for each test, four times the whole (at least
# LastStageFloor).
LastStage = "EndToEnd|DiskFull|CupsPrinting|LargeScreenPlacement|ScaleBelowOnePlacement"
LastStageBaselineTimeout = 1800
LastStageTestFloor = 120
LastStageFloor = 600
KEYWORDS_NOT_CALLS = {
    "return", "if", "for", "while", "switch", "delete", "new", "throw", "case", "else", "do",
    "sizeof", "static_assert", "Q_UNUSED", "Q_ASSERT", "assert", "Q_OBJECT", "Q_DECLARE_METATYPE",
    "catch", "try", "using", "typedef", "namespace", "template", "goto", "co_return", "decltype",
    "alignof", "noexcept", "operator", "Q_DISABLE_COPY", "Q_DISABLE_COPY_MOVE",
}


# ---------------------------------------------------------------------------------------------
# Reading a source: which characters are code, which are inside string literals.

def classify(text):
    """Returns (code, strings): code[i] is True where text[i] is code (not a comment, literal or
    preprocessor line); strings is a list of (start, end) of the contents of string literals that
    stand in code (not in #include lines), end exclusive."""
    n = len(text)
    code = [False] * n
    strings = []
    i = 0
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            code[i] = True
            i += 1
            continue
        if line_start and c == "#":
            # A preprocessor line, with its continuations: no faults there.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    i += 2
                    continue
                i += 1
            continue
        line_start = False
        if c == "\n":
            code[i] = True
            line_start = True
            i += 1
        elif text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
        elif c == "R" and i + 1 < n and text[i + 1] == '"' and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                code[i] = True
                i += 1
                continue
            close = ")" + m.group(1) + '"'
            j = text.find(close, i + m.end())
            i = n if j < 0 else j + len(close)
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):  # not 1'000
            # A string or character literal: its quotes count as code, its contents do not.
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            code[i] = True
            if j < n and text[j] == c:
                code[j] = True
            if c == '"':
                strings.append((i + 1, j))
            i = j + 1
        else:
            code[i] = True
            i += 1
    return code, strings


def code_only(text, code):
    """The text with every non-code character blanked (newlines kept), so that regular
    expressions over it find code only and offsets stay those of the text."""
    return "".join(ch if code[k] or ch == "\n" else " " for k, ch in enumerate(text))


def matching_paren(masked, open_at):
    depth = 0
    for k in range(open_at, len(masked)):
        ch = masked[k]
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
            if depth == 0:
                return k
    return -1


def statement_end(masked, start):
    """The offset just after the ';' that ends the statement beginning at start, at depth 0."""
    depth = 0
    for k in range(start, len(masked)):
        ch = masked[k]
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
            if depth < 0:
                return -1
        elif ch == ";" and depth == 0:
            return k + 1
    return -1


def function_depths(masked):
    """For each offset, whether it stands inside the body of a function (or of a block, lambda
    or initialiser within one), not only inside a namespace, class or enum."""
    inside = [False] * (len(masked) + 1)
    stack = []
    for k, ch in enumerate(masked):
        if ch == "{":
            before = masked[max(0, k - 300):k].rstrip()
            while True:
                m = re.search(r"\b(const|override|noexcept|mutable|final|volatile)$", before)
                if not m:
                    break
                before = before[:m.start()].rstrip()
            opens_code = before.endswith((")", "]")) or re.search(r"\b(else|do|try)$", before) is not None
            stack.append((stack[-1] if stack else False) or opens_code)
        elif ch == "}" and stack:
            stack.pop()
        inside[k] = bool(stack and stack[-1])
    return inside


def previous_code_char(masked, at):
    k = at - 1
    while k >= 0 and masked[k] in " \t\n":
        k -= 1
    return (masked[k], k) if k >= 0 else ("", -1)


# ---------------------------------------------------------------------------------------------
# The places of one file where a fault can go. A site is (kind, start, end, choices): the text
# between start and end is replaced by one of the choices (a list of strings), or, for a string
# literal, by the literal with one character changed (choices None).

RELOPS = {
    "==": ["!="], "!=": ["=="],
    "<": ["<=", ">"], "<=": ["<", ">"], ">": [">=", "<"], ">=": [">", "<"],
    "&&": ["||"], "||": ["&&"],
}


def sites_of(text, facts=None):
    """The sites of one file; with facts (the program sources as a whole), the faults that could
    not be told apart are left out or made larger (see Facts)."""
    code, strings = classify(text)
    masked = code_only(text, code)
    sites = []
    in_function = function_depths(masked)

    for m in re.finditer(r"(?<=[\w)\]'\"]) (==|!=|<=|>=|<|>|&&|\|\|) (?=[\w(!\-'\"*&:])", masked):
        op = m.group(1)
        if op in ("<", ">"):
            # `a < b` or `a > b`, not a template's angle brackets: those stand without blanks.
            line = masked[masked.rfind("\n", 0, m.start()) + 1:masked.find("\n", m.end())]
            if re.search(r"\btemplate\b", line):
                continue
        sites.append(("relop", m.start(1), m.end(1), RELOPS[op]))

    for m in re.finditer(r"\b(if|while) \(", masked):
        if masked.startswith("constexpr", m.end() - 1):
            continue
        open_at = m.end() - 1
        close = matching_paren(masked, open_at)
        if close < 0:
            continue
        cond = text[open_at + 1:close]
        if ";" in masked[open_at + 1:close]:  # an if with an initialiser: leave it
            continue
        if re.match(r"\s*(const\s+)?(auto|[A-Z]\w*|int|bool|double|qint64)\s*[*&]?\s*\w+\s*=[^=]", cond):
            continue  # a declaration in the condition: negating it would not build
        sites.append(("negate", open_at + 1, close, ["!(" + cond + ")"]))

    for m in re.finditer(r"(?<![\w.])(\d+)([uUlL]*)(?![\w.'])", masked):
        digits = m.group(1)
        if len(digits) > 1 and digits.startswith("0"):  # octal: leave it
            continue
        value = int(digits)
        twips = facts is not None and value % TwipsPerPixel == 0 and facts.is_twip_measure(text, masked, m.start(1))
        # A twip measure of a layout moves by a pixel: one twip more or less rounds to the same one.
        step = TwipsPerPixel if twips else 1
        choices = [str(step)] if value == 0 else [str(value + step), str(value - step)]
        sites.append(("const", m.start(1), m.end(1), choices))

    for m in re.finditer(r"(?<=[\w)\]]) (\+|-|\+=|-=) (?=[\w(])", masked):
        op = m.group(1)
        line = masked[masked.rfind("\n", 0, m.start()) + 1:masked.find("\n", m.end())]
        if '"' in line or re.search(r"\b(QString\w*|QLatin1\w*|QChar)\b", line):
            continue  # text joined to text: a minus would not build
        swap = {"+": "-", "-": "+", "+=": "-=", "-=": "+="}[op]
        sites.append(("plusminus", m.start(1), m.end(1), [swap]))

    for start, end in strings:
        body = text[start:end]
        if any(positions_of_characters(body)):
            sites.append(("string", start, end, None))

    for m in re.finditer(r"(?m)^[ \t]*((?:this->)?(?:[A-Za-z_]\w*(?:::|\.|->))*([A-Za-z_]\w*)\s*(?:<[\w:, ]*>)?\()", masked):
        start = m.start(1)
        if not in_function[start]:
            continue  # a declaration in a class or namespace, not a call
        first = re.match(r"[A-Za-z_]\w*", masked[start:]).group(0)
        if first in KEYWORDS_NOT_CALLS or m.group(2) in KEYWORDS_NOT_CALLS:
            continue
        prev, prev_at = previous_code_char(masked, start)
        if prev not in (";", "{", "}", ")", ":") and not masked[:start].rstrip().endswith("else"):
            continue
        if prev == ":" and prev_at > 0 and masked[prev_at - 1] == ":":
            continue
        end = statement_end(masked, start)
        if end < 0:
            continue
        stmt = masked[start:end]
        # An expression statement whose outermost form is the call: `f(...);`, `a.b(...).c(...);`.
        if re.search(r"[^=!<>]=[^=]", stmt.split("(", 1)[0]) or "{" in stmt:
            continue
        if facts and facts.sets_only_a_default(stmt):
            continue
        sites.append(("call", start, end, [";"]))

    lines = text.split("\n")
    line_starts = [0]
    for ln in lines[:-1]:
        line_starts.append(line_starts[-1] + len(ln) + 1)
    for m in re.finditer(r"\breturn (true|false);", masked):
        sites.append(("bool", m.start(1), m.end(1), ["false" if m.group(1) == "true" else "true"]))
    for m in re.finditer(r"\breturn ([^;]+);", masked):
        expr = m.group(1)
        if expr in ("true", "false") or "{" in expr:
            continue
        if returns_bool(masked, m.start(), line_starts):
            sites.append(("bool", m.start(1), m.end(1), ["!(" + text[m.start(1):m.end(1)] + ")"]))

    for m in re.finditer(r"(?m)^[ \t]*(case\b[^\n]*?[^:]:(?!:))", masked):
        start = m.start(1)
        label_end = m.end(1)
        nxt = re.match(r"\s*", masked[label_end:]).end() + label_end
        prev_line = masked[:masked.rfind("\n", 0, start)].rstrip()
        prev_is_label = re.search(r"(^|\n)[ \t]*(case\b[^\n]*|default)\s*:$", prev_line) is not None
        if masked.startswith("case", nxt) or masked.startswith("default", nxt) or prev_is_label:
            sites.append(("case", start, label_end, [""]))  # the label alone: its body stays the others'
            continue
        # The label and its body, up to the next label of the same switch or the switch's end.
        depth = 0
        k = label_end
        end = -1
        while k < len(masked):
            ch = masked[k]
            if ch == "{":
                depth += 1
            elif ch == "}":
                if depth == 0:
                    end = k
                    break
                depth -= 1
            elif depth == 0 and (re.match(r"(case\b|default\s*:)", masked[k:k + 9]) and
                                 (k == 0 or not (masked[k - 1].isalnum() or masked[k - 1] == "_"))):
                end = k
                break
            k += 1
        if end < 0:
            continue
        sites.append(("case", start, end, [""]))
    return sites


# ---------------------------------------------------------------------------------------------
# Faults left out or made larger by construction, because the smaller one could not be told apart.

TwipsPerPixel = 15
# A name of a layout measure: a parameter, a field or a variable that takes a place or a size.
GEOMETRY_NAME = re.compile(r"(left|top|width|height|margin|size)s?$", re.IGNORECASE)
NOT_CALLS = {"if", "while", "for", "switch", "return", "sizeof", "catch", "decltype", "alignof"}
# Calls that set a property to the value its object has when it is made (a painter: when it
# begins). Deleting one is left out only while no program source sets that property to anything
# else, so every object of the kind keeps the value all its life.
DEFAULT_SETTERS = [
    # (the call as it stands, the same call with any value: if this one finds another, keep it)
    (r"setRenderHint\(\s*QPainter::(Antialiasing|SmoothPixmapTransform|LosslessImageRendering)\s*,\s*false\s*\)",
     r"setRenderHints?\(\s*(?:QPainter::\w+\s*\|\s*)*QPainter::{0}\b[^;]*"),
    (r"setLineWidth\(\s*1\s*\)", r"setLineWidth\([^;]*"),
    (r"setMidLineWidth\(\s*0\s*\)", r"setMidLineWidth\([^;]*"),
    (r"setWordWrap\(\s*false\s*\)", r"setWordWrap\([^;]*"),
]


class Facts:
    """What the program sources say as a whole: the parameter names of their functions, the
    field names of their structures, and which calls only ever set a property to its default."""

    def __init__(self, texts):
        self.params = {}
        self.fields = {}
        masked_all = []
        for text in texts:
            code, _ = classify(text)
            masked = code_only(text, code)
            masked_all.append(masked)
            declarations = re.finditer(
                r"\b(\w+)\s*(?:=\s*\[[^\]]*\]\s*)?\(([^()]*)\)\s*(?:const\s*)?(?:override\s*)?(?:noexcept\s*)?(?:->\s*[\w:<>*& ]+)?[;{]",
                masked)  # functions, and lambdas given a name
            for m in declarations:
                names = []
                for param in m.group(2).split(","):
                    param = param.split("=", 1)[0].strip()
                    words = re.findall(r"[A-Za-z_]\w*", param)
                    if len(words) < 2:
                        names = []
                        break
                    names.append(words[-1])
                if names:
                    self.params.setdefault(m.group(1), []).append(names)
            for m in re.finditer(r"\bstruct\s+(\w+)\s*\{([^{}]*)\}", masked):
                names = []
                for decl in m.group(2).split(";"):
                    decl = re.sub(r"\[[^\]]*\]|=[^,]*", "", decl).strip()
                    if not decl:
                        continue
                    parts = decl.split(",")
                    first = re.findall(r"[A-Za-z_]\w*", parts[0])
                    if len(first) < 2:
                        continue
                    names.append(first[-1])
                    names += [p.strip() for p in parts[1:]]
                self.fields[m.group(1)] = names
        self.masked_all = masked_all
        self._defaults = {}

    def sets_only_a_default(self, stmt):
        """Whether a call statement only sets a property to the value it has anyway."""
        for call, same_property in DEFAULT_SETTERS:
            m = re.search(r"(?:^|[.>]|\s)" + call + r"\s*;$", stmt.strip())
            if not m:
                continue
            other = same_property.format(m.group(1)) if m.groups() else same_property
            key = (call, other)
            if key not in self._defaults:
                self._defaults[key] = all(re.fullmatch(call, found.rstrip().rstrip(";").rstrip())
                                          for masked in self.masked_all
                                          for found in re.findall(other, masked))
            return self._defaults[key]
        return False

    def is_twip_measure(self, text, masked, at):
        """Whether the integer constant at `at` is a twip measure of a layout: the file places
        controls in twips (it calls a function whose name ends in Twips), and the constant is an
        argument of such a call, or stands where a parameter (of a function or of a lambda given a
        name), a field of a table's row or a variable named as a place or a size (a name that ends
        in left, top, width, height, margin or size) takes it."""
        if not re.search(r"\w+Twips\s*\(", masked):
            return False
        depth = 0
        commas = 0
        k = at - 1
        segment_start = 0
        opener = ""
        while k >= 0:
            ch = masked[k]
            if ch in ")]}":
                depth += 1
            elif ch in "([{":
                if depth == 0:
                    opener = ch
                    break
                depth -= 1
            elif depth == 0 and ch == ",":
                commas += 1
                segment_start = segment_start or k + 1
            elif depth == 0 and ch == ";":
                opener = ";"
                break
            k -= 1
        segment_start = segment_start or k + 1
        before = masked[:k].rstrip()
        if opener == "(":
            name = re.search(r"(\w*)$", before).group(1)
            if not name or name in NOT_CALLS:
                return False
            if name.endswith("Twips"):
                return True
            return any(len(p) > commas and GEOMETRY_NAME.search(p[commas]) for p in self.params.get(name, []))
        if opener == "{" and not re.search(r"(\)|\belse|\bdo|\btry|:|;|\})$", before):
            declared = re.search(r"(\w+)\s+(\w+)\s*(\[[^\]]*\])?\s*=?$", before)
            if declared and not before.endswith((",", "{")):
                kind, name = declared.group(1), declared.group(2)
                if kind in self.fields:  # one structure given whole
                    f = self.fields[kind]
                    return len(f) > commas and GEOMETRY_NAME.search(f[commas]) is not None
                return GEOMETRY_NAME.search(name) is not None  # an array of measures
            # A row of a table of structures: its type stands before the table's own brace.
            d = 0
            j = k - 1
            while j >= 0:
                if masked[j] in ")]}":
                    d += 1
                elif masked[j] in "([{":
                    if d == 0:
                        break
                    d -= 1
                j -= 1
            if j < 0 or masked[j] != "{":
                return False
            table = re.search(r"(\w+)\s+\w+\s*\[[^\]]*\]\s*=?$", masked[:j].rstrip())
            f = self.fields.get(table.group(1), []) if table else []
            return len(f) > commas and GEOMETRY_NAME.search(f[commas]) is not None
        # The top of a statement or a declaration: the variable it sets.
        assigned = list(re.finditer(r"(\w+)\s*(?:\[[^\]]*\])?\s*[-+]?=(?!=)", masked[segment_start:at]))
        return bool(assigned) and GEOMETRY_NAME.search(assigned[-1].group(1)) is not None


def returns_bool(masked, at, line_starts):
    """Whether the return at `at` stands in a function declared to return bool: the function's
    head is the last line before it that starts at the margin (the layout of this code)."""
    line = bisect.bisect_right(line_starts, at) - 1
    for ln in range(line - 1, -1, -1):
        s = line_starts[ln]
        e = line_starts[ln + 1] - 1 if ln + 1 < len(line_starts) else len(masked)
        head = masked[s:e]
        if not head or head[0] in " \t\n{}#" or head.startswith("//"):
            continue
        if head.startswith("namespace") or head.startswith("static_assert"):
            return False
        before = head.split("(", 1)[0]
        return re.search(r"\bbool\b", before) is not None
    return False


def positions_of_characters(body):
    """The positions in a literal's text of the characters that can be changed: not escape
    sequences."""
    out = []
    k = 0
    while k < len(body):
        if body[k] == "\\":
            k += 2
            continue
        out.append(k)
        k += 1
    return out


ACCENTS = {"è": "é", "é": "è", "à": "á", "á": "à", "ò": "ó", "ó": "ò", "ù": "ú", "ú": "ù",
           "ì": "í", "í": "ì", "«": "<", "»": ">", "È": "E"}


def changed_character(ch):
    if "a" <= ch <= "y" or "A" <= ch <= "Y" or "0" <= ch <= "8":
        return chr(ord(ch) + 1)
    if ch in "zZ9":
        return {"z": "a", "Z": "A", "9": "0"}[ch]
    if ch == " ":
        return "_"
    if ch in ACCENTS:
        return ACCENTS[ch]
    if ch == ".":
        return ","
    if ch == ",":
        return "."
    if ch == "%":
        return "#"
    if ch == "'":
        return "`"
    if ch == '"':
        return "'"
    if ch.isalpha():
        return "e"
    return "_"


# ---------------------------------------------------------------------------------------------
# The sample.

class Fault:
    def __init__(self, index, path, text, kind, start, end, replacement):
        self.index = index
        self.path = path
        self.kind = kind
        self.start = start
        self.end = end
        self.replacement = replacement
        self.line = text.count("\n", 0, start) + 1
        self.mutated = text[:start] + replacement + text[end:]
        first = text.rfind("\n", 0, start) + 1
        last_old = text.find("\n", end)
        last_old = len(text) if last_old < 0 else last_old
        last_new = last_old - (end - start) + len(replacement)
        self.old_lines = " ".join(text[first:last_old].split())
        self.new_lines = " ".join(self.mutated[first:last_new].split())
        # The lines around the ones changed (scripts/mutants_keys.py): the fault's key in the
        # list of equivalents, with its file and its lines before and after.
        self.context = mutants_keys.context_of(text.split("\n"), self.line - 1, text.count("\n", 0, end))

    def change(self):
        old = " ".join(self.old_lines.split())
        new = " ".join(self.new_lines.split())
        if len(old) > 110:
            old = old[:107] + "..."
        if len(new) > 110:
            new = new[:107] + "..."
        return f"{self.kind}: {old}  =>  {new}"


def program_files(folders):
    files = []
    for folder in folders:
        base = os.path.join(HERE, folder)
        for name in sorted(os.listdir(base)):
            if name.endswith((".cpp", ".h")):
                files.append(os.path.join(folder, name))
    return files


def generate(n, seed, folders, rules=True):
    rng = random.Random(seed)
    files = program_files(folders)
    texts = {}
    for f in program_files(PROGRAM_FOLDERS):
        with open(os.path.join(HERE, f), encoding="utf-8") as fh:
            texts[f] = fh.read()
    facts = Facts([texts[f] for f in sorted(texts)]) if rules else None
    sites = {}
    for f in files:
        sites[f] = sites_of(texts[f], facts)
    weights = [texts[f].count("\n") if sites[f] else 0 for f in files]
    if sum(weights) == 0:
        return []
    faults = []
    seen = set()
    attempts = 0
    while len(faults) < n and attempts < n * 200:
        attempts += 1
        f = rng.choices(files, weights=weights)[0]
        kind, start, end, choices = rng.choice(sites[f])
        text = texts[f]
        if choices is None:  # a string literal: one of its characters
            body = text[start:end]
            k = rng.choice(positions_of_characters(body))
            replacement = body[:k] + changed_character(body[k]) + body[k + 1:]
        else:
            replacement = rng.choice(choices)
        key = (f, start, end, replacement)
        if key in seen:
            continue
        seen.add(key)
        faults.append(Fault(len(faults) + 1, f, text, kind, start, end, replacement))
    return faults


def equivalent_of(equivalents, f):
    """The result a judged fault stands for, "equivalent (why)" or "cannot be reached here
    (why)"; None for a fault not judged."""
    return equivalents.get((f.path, f.old_lines, f.new_lines, f.context))


def read_equivalents():
    """The faults judged equivalent or out of the tests' reach, from both lists: blocks of
    `file:`, `from:`, `to:`, `context:` and `why:` lines. from and to are the whole lines the
    fault changes, before and after, with runs of blanks made one; context is the digest of the
    lines around them (scripts/mutants_keys.py). Returns {(file, from, to, context): result}."""
    out = {}
    for path, verdict in JUDGED_LISTS:
        if not os.path.exists(path):
            continue
        entry = {}
        with open(path, encoding="utf-8") as fh:
            for raw in fh.read().split("\n") + [""]:
                if raw.startswith("#"):
                    continue
                if not raw.strip():
                    if entry:
                        key = (entry.get("file", ""), " ".join(entry.get("from", "").split()),
                               " ".join(entry.get("to", "").split()), entry.get("context", ""))
                        if not entry.get("why") or not entry.get("context"):
                            sys.exit(f"{path}: an entry without a reason or a context: {key}")
                        if key in out:
                            sys.exit(f"{path}: an entry judged twice: {key}")
                        out[key] = f"{verdict} ({entry['why']})"
                    entry = {}
                    continue
                field, _, value = raw.partition(":")
                if field not in ("file", "from", "to", "context", "why"):
                    sys.exit(f"{path}: line not understood: {raw}")
                entry[field] = value.strip()
    return out


def stale_equivalents(equivalents):
    """The entries whose lines no longer stand in their file with their context: each as a line
    that says where their lines stand now, if anywhere."""
    out = []
    texts = {}
    for (path, old, new, context), why in equivalents.items():
        if path not in texts:
            full = os.path.join(HERE, path)
            texts[path] = open(full, encoding="utf-8").read() if os.path.isfile(full) else ""
        text = texts[path]
        lines = text.split("\n")
        places = mutants_keys.line_places(text, old)
        if any(mutants_keys.context_of(lines, a, b) == context for a, b in places):
            continue
        now = ", ".join(f"line {a + 1} context {mutants_keys.context_of(lines, a, b)}" for a, b in places)
        out.append(f"stale {why.split(' (', 1)[0]}: {path}: {old}  (context {context}; "
                   f"{'its lines stand at ' + now if now else 'its lines stand nowhere'})")
    return out


# ---------------------------------------------------------------------------------------------
# Running.

def run(cmd, log, cwd=None, env=None, timeout=None):
    """Runs cmd with its output added to log; its exit status, or "timeout" when it outlasted
    timeout seconds (it is then stopped with everything it started)."""
    with open(log, "ab") as out:
        out.write(("\n$ " + " ".join(cmd) + "\n").encode())
        out.flush()
        p = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=out, stderr=subprocess.STDOUT,
                             start_new_session=True)
        try:
            return p.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(p.pid, 9)
            except ProcessLookupError:
                pass
            p.wait()
            out.write(b"\n(time limit passed)\n")
            return "timeout"


def sync_copy(copy):
    """Copies the tree as it is now (committed or not) into copy, only the files that differ."""
    listed = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z"], cwd=HERE,
                            check=True, capture_output=True).stdout.decode().split("\0")
    for f in listed:
        if not f:
            continue
        src = os.path.join(HERE, f)
        dst = os.path.join(copy, f)
        if not os.path.isfile(src):
            continue
        if os.path.exists(dst):
            with open(src, "rb") as a, open(dst, "rb") as b:
                if a.read() == b.read():
                    continue
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copy2(src, dst)
        os.utime(dst)


class Worker:
    def __init__(self, root, number, build_jobs):
        self.dir = os.path.join(root, f"gen-{number}")
        self.copy = os.path.join(self.dir, "src")
        self.build = os.path.join(self.dir, "build")
        self.jobs = build_jobs
        self.env = dict(os.environ)
        self.env.setdefault("CCACHE_BASEDIR", root)
        self.env.setdefault("CCACHE_NOHASHDIR", "1")
        self.env["QT_QPA_PLATFORM"] = "offscreen"
        self.env["VELPO_TEST_OUTPUT"] = os.path.join(self.dir, "test-output")
        # A temporary folder of each copy's own: a fault that removes the wrong folder or file
        # harms only the tests of its own copy.
        self.env["TMPDIR"] = os.path.join(self.dir, "tmp")

    def prepare(self, log, jobs):
        os.makedirs(self.copy, exist_ok=True)
        os.makedirs(self.env["TMPDIR"], exist_ok=True)
        sync_copy(self.copy)
        cmd = ["cmake", "-S", self.copy, "-B", self.build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
               "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG", "-DVELPO_BUILD_BENCH=OFF"]
        if shutil.which("ccache"):
            cmd.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
        if run(cmd, log, env=self.env) != 0:
            return False
        if self.make(log, None, jobs) != 0:
            return False
        # The tests must pass without a fault, or every fault would pass for caught; how long
        # each binary takes here sets its time limit under a fault (a fault that hangs a test).
        self.limits = {}
        for b in UNIT_BINARIES.values():
            began = time.time()
            if self.unit_run([b], log, 1800):
                run(["echo", f"{b} fails without any fault"], log)
                return False
            self.limits[b] = max(60.0, 4 * (time.time() - began))
        # The last stage the same way: it must pass without a fault, and its times set its limits.
        began = time.time()
        failed, times = self.last_stage(log, LastStageBaselineTimeout, LastStageBaselineTimeout)
        if failed:
            run(["echo", f"the end-to-end and disk-full runs fail without any fault: {failed}"], log)
            return False
        self.last_test_limit = max(LastStageTestFloor, 4 * max(times.values(), default=0))
        self.last_limit = max(LastStageFloor, 4 * (time.time() - began))
        return True

    def last_stage(self, log, test_limit=None, limit=None):
        """The end-to-end, disk-full and print-queue runs through ctest. Returns (what failed, or ""
        when all passed, skipped ones included; the time of each test that passed)."""
        out = f"{log}.ctest"
        open(out, "w").close()
        status = run(["ctest", "--test-dir", self.build, "-R", LastStage, "-j", "4", "--timeout",
                      str(int(test_limit or self.last_test_limit)), "--output-on-failure"], out,
                     env=self.env, timeout=limit or self.last_limit)
        with open(out, encoding="utf-8", errors="replace") as fh:
            text = fh.read()
        with open(log, "a", encoding="utf-8") as fh:
            fh.write(text)
        times = {m.group(1): float(m.group(2))
                 for m in re.finditer(r"Test\s+#\d+: (\S+)[^\n]*?\s+Passed\s+([\d.]+) sec", text)}
        if status == "timeout":
            return "timeout: end to end (the whole stage)", times
        if status == 0:
            return "", times
        # "  3 - EndToEnd.Something (Timeout)" under "The following tests FAILED:".
        # (a parameterised test's name is followed by its parameter: "  # GetParam() = ...").
        failed = re.findall(r"^\s*\d+ - (\S+)[^\n]*\(([^()\n]*)\)[ \t]*$",
                            text.split("The following tests FAILED:")[-1], re.M)
        timed_out = [name for name, why in failed if why == "Timeout"]
        if timed_out:
            return "timeout: end to end " + " ".join(timed_out), times
        if failed:
            return "end to end " + " ".join(name for name, _ in failed), times
        return f"end to end (ctest ended with {status})", times

    def make(self, log, target, jobs=None):
        cmd = ["cmake", "--build", self.build, "-j", str(jobs or self.jobs)]
        if target:
            cmd += ["--target"] + target.split()
        return run(cmd, log, env=self.env)

    def unit_run(self, binaries, log, unit_timeout=None):
        """Runs the test binaries side by side. Returns "" when all pass, else as soon as one
        fails (the others are stopped) which one failed, "timeout: " before the names of those
        still running when the time limit passed."""
        procs = []
        for b in binaries:
            out = open(f"{log}.{b}", "wb")
            p = subprocess.Popen([os.path.join(self.build, "tests", b), "--gtest_filter=-DiskFull*:CupsPrinting*:LargeScreenPlacement*:ScaleBelowOnePlacement*",
                                  "--gtest_brief=1", "--gtest_fail_fast"], cwd=self.dir, env=self.env,
                                 stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
            procs.append((p, out, b))
        if unit_timeout is None:
            unit_timeout = max(self.limits[b] for b in binaries)
        deadline = time.time() + unit_timeout
        failed = ""
        try:
            while procs and not failed:
                for p, out, b in list(procs):
                    status = p.poll()
                    if status is None:
                        continue
                    procs.remove((p, out, b))
                    out.close()
                    if status != 0 and not failed:
                        failed = b
                if not failed and procs and time.time() > deadline:
                    # A fault that makes a test hang is caught by the time limit.
                    failed = "timeout: " + " ".join(b for _, _, b in procs)
                time.sleep(0.2)
        finally:
            for p, out, _ in procs:
                try:
                    os.killpg(p.pid, 9)
                except ProcessLookupError:
                    pass
                p.wait()
                out.close()
        return failed

    def test(self, fault, log, unit_timeout):
        """'caught (what caught it)', 'MISSED' or 'no build'."""
        folder = fault.path.split("/", 1)[0]
        own = UNIT_BINARIES[folder]
        others = [UNIT_BINARIES[f] for f in LIKELY_ORDER if f != folder]
        # The fault's own folder first, then the other test binaries at once.
        if self.make(log, own) != 0:
            return "no build"
        failed = self.unit_run([own], log)
        if failed:
            return f"caught ({failed})"
        if self.make(log, " ".join(others)) != 0:
            return "no build"
        failed = self.unit_run(others, log)
        if failed:
            return f"caught ({failed})"
        # The rest of the suite: the real program end to end and the disk-full runners.
        if self.make(log, None) != 0:
            return "no build"
        failed, _ = self.last_stage(log)
        return f"caught ({failed})" if failed else "MISSED"

    def try_fault(self, fault, log, unit_timeout):
        target = os.path.join(self.copy, fault.path)
        with open(target, encoding="utf-8") as fh:
            original = fh.read()
        try:
            with open(target, "w", encoding="utf-8") as fh:
                fh.write(fault.mutated)
            return self.test(fault, log, unit_timeout)
        finally:
            with open(target, "w", encoding="utf-8") as fh:
                fh.write(original)
            os.utime(target)  # newer than the broken object: the next build compiles it again


def main():
    if sys.argv[1:] == ["--stale-equivalents"]:
        # The equivalents whose lines no longer stand with their context, and exit 1 if any.
        stale = stale_equivalents(read_equivalents())
        for line in stale:
            print(line)
        print(f"{len(read_equivalents())} equivalents, {len(stale) or 'none'} stale")
        return 1 if stale else 0
    ap = argparse.ArgumentParser(prog="scripts/mutants --generate", description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--generate", type=int, required=True, metavar="N")
    ap.add_argument("--seed", type=int, required=True)
    ap.add_argument("--jobs", type=int, default=0, help="copies built and tested at once")
    ap.add_argument("--list", action="store_true", help="print the faults, apply none")
    ap.add_argument("--only", default="", help="comma-separated fault numbers to try")
    ap.add_argument("--show", type=int, default=0, help="print the whole change of one fault")
    ap.add_argument("--previous", default="", metavar="LOG",
                    help="the output of an earlier run of the same seed: when its first line names "
                         "the same digest of the program sources as now, its faults caught or not "
                         "built are taken as they stand and only the others are tried (the tests "
                         "may have grown since, not shrunk); a fault judged equivalent since is "
                         "counted as equivalent. With another digest, or none, every fault is tried")
    ap.add_argument("folders", nargs="*")
    a = ap.parse_args()
    folders = a.folders or PROGRAM_FOLDERS
    for f in folders:
        if f not in PROGRAM_FOLDERS:
            sys.exit(f"not a folder of the program's own sources: {f}")
    faults = generate(a.generate, a.seed, folders)
    equivalents = read_equivalents()

    if a.show:
        f = faults[a.show - 1]
        print(f"{f.path}:{f.line}  {f.kind}\n- {f.old_lines}\n+ {f.new_lines}")
        return 0
    if a.list:
        for line in stale_equivalents(equivalents):
            print(line)
        for f in faults:
            eq = equivalent_of(equivalents, f)
            print(f"{f.index:4} {f.path}:{f.line}  {f.change()}" + (f"  [{eq}]" if eq else ""))
        return 0
    wanted = {int(x) for x in a.only.split(",") if x}
    todo = [f for f in faults if not wanted or f.index in wanted]

    digest = mutants_keys.program_digest()
    print(f"program sources {digest} ({' '.join(mutants_keys.PROGRAM_SOURCE_FOLDERS)}); "
          f"seed {a.seed}, {a.generate} faults", flush=True)
    for line in stale_equivalents(equivalents):
        print(line, flush=True)
    results = {}
    # Faults judged equivalent are never tried, nor taken from an earlier run.
    for f in todo:
        eq = equivalent_of(equivalents, f)
        if eq:
            results[f.index] = eq
            print(f"{f.index:4} {f.path}:{f.line}  {f.change()}  {results[f.index]}", flush=True)
    todo = [f for f in todo if f.index not in results]
    if a.previous:
        # A line of an earlier run: "  12 path:line  kind: old  =>  new  result".
        with open(a.previous, encoding="utf-8") as fh:
            earlier = fh.read().split("\n")
        named = [re.match(r"program sources ([0-9a-f]+) ", line) for line in earlier]
        named = [m.group(1) for m in named if m]
        if not named or named[0] != digest:
            print(f"{a.previous} was run over other program sources "
                  f"({'digest ' + named[0] if named else 'no digest named'}, now {digest}): "
                  f"none of its results is taken", flush=True)
            earlier = []
        by_fault = {f"{f.index:4} {f.path}:{f.line}  {f.change()}": f for f in todo}
        for line in earlier:
            for head, f in by_fault.items():
                if line.startswith(head + "  "):
                    result = line[len(head) + 2:]
                    while result.endswith(" (earlier run)"):
                        result = result.removesuffix(" (earlier run)")
                    if (result == "no build" or result == "caught" or result.startswith("caught (")) \
                            and f.index not in results:
                        results[f.index] = result
                        print(f"{head}  {result} (earlier run)", flush=True)
        todo = [f for f in todo if f.index not in results]
    root = os.environ.get("MUTANTS_DIR", os.path.join(HERE, "build-mutants"))
    os.makedirs(root, exist_ok=True)
    cores = os.cpu_count() or 2
    workers_n = a.jobs or max(1, cores // 2)
    workers_n = min(workers_n, len(todo))
    build_jobs = max(2, min(4, cores // max(1, workers_n)))
    logs = os.path.join(root, f"logs-{a.seed}")
    os.makedirs(logs, exist_ok=True)
    began = time.time()
    print(f"{len(todo)} faults, seed {a.seed}, folders {' '.join(folders)}; {workers_n} copies at once "
          f"under {root}", flush=True)

    workers = [Worker(root, k + 1, build_jobs) for k in range(workers_n)]
    ready = []
    lock = threading.Lock()
    prep_threads = []
    # The first copy is built alone with every core; the others then take most of their objects
    # from the compiler cache, where the machine has one.
    for k, w in enumerate(workers):
        def prep(w=w):
            if w.prepare(os.path.join(w.dir, "prepare.log"), cores if w is workers[0] else build_jobs):
                with lock:
                    ready.append(w)
            else:
                print(f"the copy in {w.dir} does not build, or its tests fail without any fault: it "
                      f"tries nothing (see {w.dir}/prepare.log)", flush=True)
        os.makedirs(w.dir, exist_ok=True)
        open(os.path.join(w.dir, "prepare.log"), "w").close()
        t = threading.Thread(target=prep)
        t.start()
        prep_threads.append(t)
        if k == 0:
            t.join()
    for t in prep_threads:
        t.join()
    if todo and not ready:
        print("no copy builds and passes its tests without a fault: nothing tried")
        return 2

    queue = list(todo)

    def work(w):
        while True:
            with lock:
                if not queue:
                    return
                f = queue.pop(0)
            log = os.path.join(logs, f"{f.index}.log")
            open(log, "w").close()
            result = w.try_fault(f, log, unit_timeout=600)
            with lock:
                results[f.index] = result
                print(f"{f.index:4} {f.path}:{f.line}  {f.change()}  {result}", flush=True)
                if result == "MISSED":
                    # Kept for whoever writes the test: the change as a patch of the copy.
                    with open(os.path.join(logs, f"{f.index}.missed.txt"), "w", encoding="utf-8") as fh:
                        fh.write(f"{f.path}:{f.line}\n- {f.old_lines}\n+ {f.new_lines}\n")

    threads = [threading.Thread(target=work, args=(w,)) for w in ready]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    built = [i for i, r in results.items() if r == "MISSED" or r.startswith("caught")]
    caught = [i for i in built if results[i].startswith("caught")]
    no_build = sum(1 for r in results.values() if r == "no build")
    equivalent = sum(1 for r in results.values() if r.startswith("equivalent"))
    unreachable = sum(1 for r in results.values() if r.startswith("cannot be reached here"))
    minutes = (time.time() - began) / 60
    print(f"{no_build} did not build, {equivalent} equivalent, {unreachable} cannot be reached here, "
          f"{len(built) - len(caught)} missed; {minutes:.0f} minutes")
    for i in sorted(results):
        if results[i] == "MISSED":
            f = faults[i - 1]
            print(f"MISSED {f.index:4} {f.path}:{f.line}  {f.change()}")
    print(f"caught {len(caught)} of {len(built)}")
    return 0 if len(caught) == len(built) else 1


if __name__ == "__main__":
    sys.exit(main())
