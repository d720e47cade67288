"""What each kind of step does."""

import re
import textwrap
from functools import partial
from xml.etree import ElementTree

from ..failure import Failure, encode
from ..http_peer import SERVICES
from ..installation import DATABASES, SETTINGS_FILES, Installation, read_text
from .expected import Expected, find, unescape

_FILE_PREFIX = f"(?:({'|'.join(map(re.escape, SETTINGS_FILES))}) +)?"


def _text(lines):
    return "".join(f"{line}\n" for line in lines)


def _groups(pattern, argument, usage):
    match = re.fullmatch(pattern, argument)
    if not match:
        raise Failure(f"usage: {usage}")
    return match.groups()


def _path(installation, name):
    return installation.root / name[1:] if name.startswith("/") else installation.directory / name


# Steps that return the text to compare with their | lines, or None when they take none.


def _command(installation, line, queued=False):
    return installation.run(unescape(line), queued)


def _sql(kind, installation, statements):
    rows = installation.sql(kind, statements)
    return _text(" | ".join("NULL" if cell is None else cell or "''" for cell in row) for row in rows)


def _calls(installation, prefix):
    return _text(call for call in installation.calls() if call.startswith(prefix))


def _queue(installation, argument):
    _groups("", argument, "queue>")
    return _text(f"{state} {command}" for state, command in installation.queue())


def _file(installation, name):
    path = _path(installation, unescape(name))
    if path.is_dir():
        return _text(sorted(entry.name for entry in path.iterdir()))
    return read_text(path) if path.exists() else "absent\n"


def _xml(installation, argument):
    name, queries = _groups(r"(?s)(\S+)\s+(\S.*)", argument, "xml> FILE NAME-OR-PATH...")
    document = ElementTree.Element("document")
    document.append(ElementTree.parse(_path(installation, name)).getroot())
    return _text(value or "''" for query in queries.split() for value in _xml_values(document, query) or ["absent"])


def _xml_values(document, query):
    if "/" not in query:
        query = f"*[@name='{query}']/@value"
    path, _, attribute = query.partition("/@")
    elements = document.findall(f".//{path.lstrip('./')}")
    return [element.get(attribute, "absent") if attribute else element.text for element in elements]


def _shell(installation, script):
    return installation.execute("/bin/bash", "-e", "-o", "pipefail", "-c", script)


def _log(installation, fragment):
    _groups(".+", fragment, "log> TEXT")
    log = installation.log(last_command=True)
    if find(fragment, log) is None:
        raise Failure(f"not in the log of the last command:\n{log}")


def _no_log(installation, fragment):
    log = installation.log()
    if not log:
        raise Failure("nothing at all was logged, so this proves nothing")
    if (line := find(fragment, log)) is not None:
        raise Failure(f"found in the log:\n{line}")


def _set(installation, argument):
    file, key, value = _groups(_FILE_PREFIX + r"([^\s=]+)=(.*)", argument, "set> [FILE] KEY=VALUE")
    installation.set(key, unescape(value), file or "app.config")


def _unset(installation, argument):
    file, key = _groups(_FILE_PREFIX + r"([^\s=]+)", argument, "unset> [FILE] KEY")
    installation.set(key, None, file or "app.config")


def _standin(installation, argument):
    installation.standin(*_groups(r"(\S+) (.+)", argument, "standin> NAME ok|missing|down|refuse [PATTERN]|sqlfails PATTERN"))


def _database(installation, argument):
    kind, state = _groups(f"({'|'.join(DATABASES)}) (down|up)", argument, "database> main|apps|users|hss down|up")
    (installation.database_down if state == "down" else installation.database_up)(kind)


def _serve(installation, argument):
    peers = "|".join([*SERVICES, "unit"])
    name, words = _groups(f"({peers})((?: .*)?)", argument, f"serve> {peers} [OPTION]...")
    if words.split() == ["off"]:
        installation.stop_serving(name)
    else:
        installation.serve(name, **dict(_peer_option(name, word) for word in words.split()))


def _peer_option(name, word):
    if name == "unit":
        if word in ("known", "unknown", "changed"):
            return "key", word
    elif word.isdigit() or word == "silent":
        return "status", int(word) if word.isdigit() else None
    elif word in ("untrusted", "misnamed"):
        return "certificate", word
    elif word.startswith("headers="):
        return "headers", word.removeprefix("headers=").split(",")
    raise Failure(f"{name} has no option {word}")


_STEPS = {
    "": _command,
    "q": partial(_command, queued=True),
    **{kind: partial(_sql, kind) for kind in DATABASES},
    "calls": _calls,
    "queue": _queue,
    "file": _file,
    "xml": _xml,
    "sh": _shell,
    "log": _log,
    "nolog": _no_log,
    "set": _set,
    "unset": _unset,
    "standin": _standin,
    "database": _database,
    "serve": _serve,
}


def _write(installation, name, content):
    if not content.is_literal():
        raise Failure("a file cannot be written from wildcards")
    path = _path(installation, unescape(name))
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(encode(content.text))


def play_step(installation, step):
    expected = Expected(step.lines)
    if step.kind == "write":
        _write(installation, step.argument, expected)
    elif step.kind not in _STEPS:
        raise Failure("there is no such step")
    elif (actual := _STEPS[step.kind](installation, step.argument)) is not None:
        expected.check(actual)
    elif step.lines:
        raise Failure("this step takes no | lines")


def play(steps):
    """Plays the steps on a new installation, and yields a report for each that fails."""
    hss = any(step.kind == "hss" or (step.kind == "database" and step.argument.startswith("hss")) for step in steps)
    private_network = any(step.kind in ("serve", "database") for step in steps)
    with Installation(hss=hss, private_network=private_network) as installation:
        for step in steps:
            try:
                play_step(installation, step)
            except (Failure, OSError, SyntaxError, ValueError) as error:  # Malformed XML is a SyntaxError.
                yield f"{step}\n{textwrap.indent(str(error).rstrip(), '    ')}"
