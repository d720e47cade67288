"""Edits to a configuration file that has one key and value a line."""

import re

_ENTRY = re.compile(r"\s*([^#!=:\s][^=:\s]*)\s*[=:]?\s*(.*)")


def _escape(value):
    units = memoryview(value.encode("utf-16-le")).cast("H")
    text = "".join(chr(unit) if 0x20 <= unit < 0x7F and chr(unit) != "\\" else f"\\u{unit:04x}" for unit in units)
    return "\\" + text if text.startswith(" ") else text


def _unescape(text):
    return re.sub(r"\\u(....)|\\(.)", lambda match: match[2] or chr(int(match[1], 16)), text)


class SettingsFile:
    def __init__(self, path):
        self.path = path

    def get(self, key):
        """The key's value, or None."""
        values = [entry[2] for entry in map(_ENTRY.match, self._lines()) if entry and entry[1] == key]
        return _unescape(values[-1]) if values else None

    def set(self, key, value):
        """Gives the key a value; None removes it."""
        lines = [line for line in self._lines() if not (entry := _ENTRY.match(line)) or entry[1] != key]
        if value is not None:
            lines.append(f"{key}={_escape(str(value))}")
        # A server of the test may be reading the file just now.
        draft = self.path.with_name(self.path.name + ".new")
        draft.write_text("".join(line + "\n" for line in lines), "latin-1")
        draft.replace(self.path)

    def _lines(self):
        return self.path.read_text("latin-1").splitlines() if self.path.exists() else []
