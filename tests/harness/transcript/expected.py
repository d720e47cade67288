"""Expected text: its escapes and wildcards, the comparison, and the diff."""

import difflib
import re

from ..failure import Failure, decode, encode

SKIP = None  # In a list of expected lines, this stands for any number of lines.

_ESCAPES = {"t": "\t", "e": "\x1b", "r": "\r", "n": "\n", "s": " ", "\\": "\\"}

# Code points that decoded bytes never hold stand in for the wildcards.
_ANY_TEXT, _ANY_LINES = "\ud800", "\ud801"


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
    names = {character: "\\" + code for code, character in _ESCAPES.items()} | {_ANY_TEXT: "{*}"}
    text = re.sub(
        r"[\x00-\x1f\x7f\\\ud800\udc80-\udcff]| \Z",
        lambda match: names.get(match[0]) or f"\\x{encode(match[0])[0]:02x}",
        line.removesuffix("\n"),
    )
    return text if line.endswith("\n") else text + "\\c"


def _split(text):
    return re.findall(r".*\n|.+", text)


def _regex(text):
    any_lines = re.escape(_ANY_LINES + "\n")
    return re.escape(text).replace(any_lines, r"(?:.*\n)*?(?:.+\Z)??").replace(_ANY_TEXT, ".*")


def _with_wildcards(text):
    return _ANY_TEXT.join(map(unescape, text.split("{*}")))


def find(fragment, text):
    """The first line of the text that holds the fragment, or None."""
    match = re.search(f"^.*{_regex(_with_wildcards(fragment))}.*", text, re.MULTILINE)
    return match and match[0]


class Expected:
    def __init__(self, lines):
        """Takes what follows the bar of each line, or SKIP."""
        self.text = ""
        for line in lines:
            if line is SKIP:
                self.text += _ANY_LINES + "\n"
            elif unended := re.fullmatch(r"((?:[^\\]|\\.)*)\\c", line):
                self.text += _with_wildcards(unended[1])
            else:
                self.text += _with_wildcards(line) + "\n"

    def is_literal(self):
        return _ANY_TEXT not in self.text and _ANY_LINES not in self.text

    def check(self, actual):
        if not re.fullmatch(_regex(self.text), actual):
            raise Failure(self._diff(actual))

    def _diff(self, actual):
        got = _split(actual)
        # A line whose wildcards are satisfied must not show as a difference.
        wanted = [next(filter(re.compile(_regex(line)).fullmatch, got), line) for line in self._lines()]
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
