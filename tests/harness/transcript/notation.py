"""Reads a transcript into steps."""

import re
from dataclasses import dataclass, field, replace

from ..failure import Failure
from .expected import SKIP, AnyOrder

_STEP = re.compile(r"([a-z]*)>(?: (.*))?")
_PLACEHOLDER = re.compile(r"\{(\w+)\}")


@dataclass
class Step:
    place: str  # file:line
    kind: str  # what stands before the ">"
    argument: str  # what follows it, escapes still unresolved
    lines: list = field(default_factory=list)  # what follows each "|" or "|~" (an AnyOrder), or SKIP

    def __str__(self):
        return f"{self.place}: {self.kind}> {self.argument}"


class _Table:
    """An each> block: the steps up to its first row are played once for every row."""

    def __init__(self, place, heading):
        self.place = place
        self.template = []
        self.has_rows = False
        self._columns = self._cells(heading)

    def steps_for(self, place, row):
        cells = self._cells(row)
        if len(cells) != len(self._columns):
            raise Failure(f"{place}: {len(cells)} cells for {len(self._columns)} columns")
        values = dict(zip(self._columns, cells))
        unused = set(values)

        def fill(text):
            if text is SKIP:
                return SKIP
            unused.difference_update(_PLACEHOLDER.findall(text))
            filled = _PLACEHOLDER.sub(lambda match: values.get(match[1], match[0]), text)
            return AnyOrder(filled) if isinstance(text, AnyOrder) else filled

        steps = [
            replace(step, place=place, argument=fill(step.argument), lines=list(map(fill, step.lines)))
            for step in self.template
        ]
        if unused:
            raise Failure(f"{self.place}: no step uses the column {{{min(unused)}}}")
        self.has_rows = True
        return steps

    @staticmethod
    def _cells(row):
        return [cell.strip(" ") for cell in re.split(r"(?<![^ ])\|(?![^ ])", row)]


class _Parser:
    def __init__(self):
        self.steps = []
        self._table = None
        self._step = None  # the one that further lines belong to

    def take(self, place, line):
        if not line.strip() or line.startswith("#"):
            return
        if match := _STEP.fullmatch(line):
            self._begin(Step(place, match[1], match[2] or ""))
        elif line.startswith("= ") and self._table:
            self.steps += self._table.steps_for(place, line[2:])
            self._step = None
        elif line == "|..." and self._step:
            self._step.lines.append(SKIP)
        elif (line == "|" or line.startswith("| ")) and self._step:
            self._step.lines.append(line[2:])
        elif (line == "|~" or line.startswith("|~ ")) and self._step:
            self._step.lines.append(AnyOrder(line[3:]))
        elif line[0] in " \t" and self._step and not self._step.lines and self._step.kind not in ("", "q"):
            self._step.argument += "\n" + line
        else:
            raise Failure(f"{place}: this line has no meaning here: {line}")

    def end_table(self):
        if self._table and not self._table.has_rows:
            raise Failure(f"{self._table.place}: a table without rows")
        self._table = None

    def _begin(self, step):
        self._step = step
        if step.kind == "each":
            self.end_table()
            self._table = _Table(step.place, step.argument)
            self._step = None
        elif self._table and not self._table.has_rows:
            self._table.template.append(step)
        else:
            self.end_table()
            self.steps.append(step)


def parse(text, name="transcript"):
    """The steps of a transcript, with its tables written out."""
    parser = _Parser()
    for number, line in enumerate(text.split("\n"), 1):
        parser.take(f"{name}:{number}", line)
    parser.end_table()
    if not parser.steps:
        raise Failure(f"{name}: no steps")
    return parser.steps
