"""Expected text: its escapes and wildcards, the comparison, and the diff."""

import difflib
import re

from ..failure import Failure, decode, encode

SKIP = None  # In a list of expected lines, this stands for any number of lines.


class AnyOrder(str):
    """An expected line that, with the lines of this kind next to it, may come in any order among them.

    Where such lines mark their rows with {[ and ]}, the rows are what may trade places, and all else keeps its place.
    """


_ESCAPES = {"t": "\t", "e": "\x1b", "r": "\r", "n": "\n", "s": " ", "\\": "\\"}

# Code points that decoded bytes never hold stand in for the wildcards.
_ANY_TEXT, _ANY_LINES = "\ud800", "\ud801"
_ROW_START, _ROW_END = "\ud802", "\ud803"


def unescape(text):
    def replace(match):
        code = match[1]
        if len(code) == 3:
            return decode(bytes.fromhex(code[1:]))
        if code not in _ESCAPES:
            raise Failure(f"unknown escape \\{code} (a backslash is written \\\\)")
        return _ESCAPES[code]

    # Through bytes once more, so that \xc3\xa9 becomes one character.
    return decode(encode(re.sub(r"\\(x[0-9a-fA-F]{2}|.?)", replace, text)))


def visible(line):
    """A line with its line feed, in the notation that would match it."""
    names = {character: "\\" + code for code, character in _ESCAPES.items()}
    names |= {_ANY_TEXT: "{*}", _ROW_START: "{[", _ROW_END: "]}"}
    text = re.sub(
        r"[\x00-\x1f\x7f\\\ud800-\ud803\udc80-\udcff]| \Z",
        lambda match: names.get(match[0]) or f"\\x{encode(match[0])[0]:02x}",
        line.removesuffix("\n"),
    )
    return text if line.endswith("\n") else text + "\\c"


def _split(text):
    return re.findall(r".*\n|.+", text)


def _regex(text):
    any_lines = re.escape(_ANY_LINES + "\n")
    return re.escape(text).replace(any_lines, r"(?:.*\n)*?(?:.+\Z)??").replace(_ANY_TEXT, ".*")


def _as_many_lines(text):
    """A regular expression for any text of as many lines as this one."""
    return f"(?:.*\n){{{text.count(chr(10))}}}" + ("" if text.endswith("\n") else ".*")


def _with_wildcards(text):
    return _ANY_TEXT.join(map(unescape, text.split("{*}")))


def find(fragment, text):
    """The first line of the text that holds the fragment, or None."""
    match = re.search(f"^.*{_regex(_with_wildcards(fragment))}.*", text, re.MULTILINE)
    return match and match[0]


class Expected:
    def __init__(self, lines):
        """Takes what follows the bar of each line, or SKIP, or an AnyOrder line."""
        self.text = ""
        self._groups = []  # each run of AnyOrder lines: where it starts in the text, and its lines
        for line in lines:
            if line is SKIP:
                self.text += _ANY_LINES + "\n"
                continue
            if isinstance(line, AnyOrder):
                if not self._groups or self._groups[-1][0] + len("".join(self._groups[-1][1])) != len(self.text):
                    self._groups.append((len(self.text), []))
            if unended := re.fullmatch(r"((?:[^\\]|\\.)*)\\c", line):
                text = _with_wildcards(unended[1])
            else:
                text = _with_wildcards(line) + "\n"
            if isinstance(line, AnyOrder):
                text = text.replace("{[", _ROW_START).replace("]}", _ROW_END)
                self._groups[-1][1].append(text)
            self.text += text

    def is_literal(self):
        return _ANY_TEXT not in self.text and _ANY_LINES not in self.text and not self._groups

    def check(self, actual):
        match = re.fullmatch(self._pattern(), actual)
        if not match or any(map(self._rows_unmatched, self._groups, match.groups())):
            raise Failure(self._diff(actual))

    def _rows_unmatched(self, group, found):
        """What of a run in any order the text found there lacks."""
        text = "".join(group[1])
        if _ROW_START not in text:
            return self._unmatched(group[1], _split(found))
        # Every other part is a row, of a few lines or of less than one.
        parts = re.split(f"{_ROW_START}(.*?){_ROW_END}", text, flags=re.S)
        layout = "".join("((?s:.*?))" if index % 2 else _regex(part) for index, part in enumerate(parts))
        layout = re.fullmatch(layout, found)
        return self._unmatched(parts[1::2], list(layout.groups())) if layout else ["the layout"]

    def _pattern(self):
        """The regular expression of the text, with a group that takes as many lines as each run in any order."""
        pattern, end = "", 0
        for start, lines in self._groups:
            pattern += _regex(self.text[end:start])
            pattern += "(" + "".join(map(_as_many_lines, lines)) + ")"
            end = start + len("".join(lines))
        return pattern + _regex(self.text[end:])

    @staticmethod
    def _unmatched(wanted, got):
        """The wanted lines that no line of those got matches, each got line matching one at most.

        The pattern has placed the line feeds, so a line that lacks one may stand anywhere in the run.
        """
        left = [line.removesuffix("\n") for line in got]
        unmatched = []
        for line in sorted(wanted, key=lambda line: _ANY_TEXT in line):  # literal lines first
            if found := next(filter(re.compile(_regex(line.removesuffix("\n"))).fullmatch, left), None):
                left.remove(found)
            else:
                unmatched.append(line)
        return unmatched

    def _diff(self, actual):
        got = _split(actual)
        # A line whose wildcards are satisfied must not show as a difference, nor one that may come elsewhere.
        wanted = [next(filter(re.compile(_regex(line)).fullmatch, got), line) for line in self._lines()]
        for start, lines in self._groups:
            first = len(_split(self.text[:start]))
            run = wanted[first : first + len(lines)]
            place = {line: index for index, line in reversed(list(enumerate(got)))}
            wanted[first : first + len(lines)] = sorted(run, key=lambda line: place.get(line, len(got)))
        report = []
        changes = difflib.SequenceMatcher(None, wanted, got, autojunk=False).get_opcodes()
        for tag, wanted_from, wanted_to, got_from, got_to in changes:
            if tag == "equal":
                report += [f"         | {visible(line)}" for line in got[got_from:got_to]]
            else:
                report += [f"expected | {visible(line)}" for line in wanted[wanted_from:wanted_to]]
                report += [f"     got | {visible(line)}" for line in got[got_from:got_to]]
        if not actual:
            report.append("     got nothing")
        if not self.text:
            report.insert(0, "expected nothing")
        return "\n".join(report)

    def _lines(self):
        return ["...\n" if line == _ANY_LINES + "\n" else line for line in _split(self.text)]
