"""The hostile variants of a valid command, and what none of them may bring about."""

import re
from xml.etree import ElementTree

SECRET = "73914682"

_OPERANDS = [
    "",
    "-1",
    "2147483648",
    "9" * 40,
    "1-2000000000",
    "1-9223372036854775807",
    "x');SELECT(/*\"\\",
    "$(touch${IFS}escaped)`touch\tescaped`;>escaped",
    "x;;shutdown",
    "x\nshutdown",
    "../escaped",
    "%s%n%99999d{}{0}{",
    "<a&b>]]><?x--",
    "\0\x01\x1b[2J\x7f",
    "\x01\x1b",
    "\udcff\udcc0\udc80",
    "A" * 65536,
    "7" * 65536,
]

_CONSOLE_COMMANDS = ("switch read", "acd config")  # To pass their words on is their job.


def _carries_secret(words):
    if words[:2] == ["uc", "create"]:
        return len(words) == 5
    return any(re.search("pwd$|password$", word, re.IGNORECASE) for word in words[3:-1])


def variants(words):
    lines = [words[:length] for length in range(1, len(words))]
    for operand in _OPERANDS:
        lines += [[*words[:place], operand, *words[place + 1 :]] for place in range(2, len(words))]
        if _carries_secret(words):
            lines += [[*words[:-1], SECRET + operand], [*words[:2], operand, *words[3:-1], SECRET]]
    return [" ".join(line) for line in lines]


def faults(line, effects, directory):
    for path, content in effects.files.items():
        if path.parent != directory or path.suffix != ".xml":
            yield f"touched {path}"
        elif content is not None:
            try:
                ElementTree.fromstring(content)
            except ElementTree.ParseError as error:
                yield f"left {path.name} malformed: {error}"
    for call in effects.calls:
        if call.startswith("fs_cli") and re.search(r";;|\r|\\nshutdown", call):
            if not line.lower().startswith(_CONSOLE_COMMANDS):
                yield f"sent a second console command: {call}"
        if call.startswith("kamctl") and "'" in call:
            yield f"let a quote reach the proxy's SQL: {call}"
    for entry in effects.log.split("\n"):
        if any(sign in entry for sign in (SECRET, "syntax error at", "unterminated quoted")):
            yield f"logged {entry}"
