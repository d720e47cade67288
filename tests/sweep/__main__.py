"""Sweeps the commands of the transcripts in the folders or files that are named as arguments."""

import os
import random
import re
import signal
import sys
from collections import Counter
from contextlib import suppress
from pathlib import Path

from harness import Failure, Installation
from harness.transcript import parse, play_step
from harness.transcript.expected import unescape

from . import hostile
from .bench import Bench

VARIANTS = os.environ.get("SWEEP_VARIANTS", "3")
SEED = os.environ.get("SWEEP_SEED", "1")

COMMAND_LOG = "pbx.t_trelvoncommandslog"
# The first use of dialcode or daymod makes its one row at once.
NEVER_QUEUED = ("node ", "dialcode read", "daymod create", "webmailuser create", "acd config",
                "system bookmark", "system applychanges")
CHANGE_NOTHING = ("switch ", "alarm update", "alarmcode update")
CHANGING = ("create", "add", "update", "delete")
FIXTURES = ("main", "apps", "users", "hss", "write")


def form_of(words):
    """What makes a command differ from others in more than its values."""
    option = words[3].lower() if words[1] == "update" and len(words) > 3 else ""
    return words[0].lower(), words[1].lower(), option, len(words)


def is_refused(step):
    return step.lines and re.match(r"(?i)\W*(error|invalid)", step.lines[0] or "")


def is_long_work(line):
    return len(line) > 500 or any(50 < int(last) - int(first) for first, last in re.findall(r"(\d+)-(\d+)", line))


class Sweep:
    def __init__(self):
        self.counts = Counter(forms=0, queued=0, variants=0, faults=0)
        self._swept = set()
        self._queued = set()
        self._wanted = set()

    def play(self, path):
        """Follows a transcript for the states that it passes through, but leaves out its breakdowns and its checks."""
        steps = parse(path.read_text("utf-8"), path)
        with Installation(hss=any(step.kind == "hss" for step in steps), private_network=True) as installation:
            bench = Bench(installation)
            for step in steps:
                if step.kind in ("set", "unset") and "cliservice" not in step.argument:
                    play_step(installation, step)
                    bench.hang_up()
                elif step.kind in FIXTURES and not step.argument.upper().startswith("SELECT"):
                    with suppress(Failure, OSError):  # It may build on a step that was left out.
                        play_step(installation, step)
                elif step.kind == "" and not is_refused(step) and not is_long_work(step.argument):
                    self._take(bench, step.place, unescape(step.argument))
            self._wanted |= {(path.stem, verb) for verb in CHANGING if f"'{verb}'" in bench.send(f"{path.stem} ?")}
            bench.hang_up()

    def check_coverage(self):
        """Each word that has a transcript of its name must have been queued with each of its changing verbs."""
        for command in sorted(map(" ".join, self._wanted - self._queued)):
            if not command.startswith(NEVER_QUEUED + CHANGE_NOTHING):
                self._report("coverage", command, "no transcript has such a command that changes anything")

    def _take(self, bench, place, line):
        words = line.split(" ")
        if len(words) < 2 or form_of(words) in self._swept:
            bench.send(line)
            return
        bench.mark()
        effects = bench.try_out(line)
        changes = effects.tables or effects.files
        if changes and not line.lower().startswith(NEVER_QUEUED) and form_of(words)[:2] not in self._queued:
            self._queued.add(form_of(words)[:2])
            self._check_queueing(bench, place, line)
        if changes or self._is_answered(words, effects):
            self._swept.add(form_of(words))
            self._check_variants(bench, place, words)
        bench.rewind_counters()
        if changes:
            bench.send(line)

    @staticmethod
    def _is_answered(words, effects):
        """Whether a command that is not meant to change rows got past its checks."""
        changing = words[1].lower() in CHANGING and words[0] != "webmailuser"
        return not changing and not re.search("(?i)error|invalid|use:|not exist", effects.reply)

    def _check_queueing(self, bench, place, line):
        self.counts["queued"] += 1
        effects = bench.try_out(line, queued=True)
        word, verb = line.lower().split(" ")[:2]
        waits = verb == "delete" and word != "companydirectory"
        wanted = "This command needs approval for executed\n" if waits else "", [COMMAND_LOG], {}, []
        if (got := (effects.reply, effects.tables, effects.files, effects.calls)) != wanted:
            self._report(place, line, f"while queued, gave the reply, rows, files and calls {got}")

    def _check_variants(self, bench, place, words):
        self.counts["forms"] += 1
        lines = hostile.variants(words)
        if VARIANTS != "all":
            lines = random.Random(f"{SEED} {form_of(words)}").sample(lines, min(int(VARIANTS), len(lines)))
        for line in lines:
            self.counts["variants"] += 1
            try:
                for fault in hostile.faults(line, bench.try_out(line), bench.installation.directory):
                    self._report(place, line, fault)
            except Failure as failure:
                self._report(place, line, str(failure))

    def _report(self, place, line, fault):
        self.counts["faults"] += 1
        print(re.sub(r"(.)\1{60,}", r"\1\1\1...", f"{place}: {line!a}\n    {fault}"), flush=True)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    sys.stdout.reconfigure(errors="backslashreplace")
    sweep = Sweep()
    for name in map(Path, sys.argv[1:]):
        for transcript in sorted(name.glob("*.txt")) if name.is_dir() else [name]:
            sweep.play(transcript)
    sweep.check_coverage()
    print(", ".join(f"{what}: {count}" for what, count in sweep.counts.items()))
    sys.exit(1 if sweep.counts["faults"] or not sweep.counts["variants"] else 0)
