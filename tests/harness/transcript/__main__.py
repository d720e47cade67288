"""Plays the transcripts that are named as arguments, and reports every mismatch."""

import signal
import sys
from pathlib import Path

from ..failure import Failure
from . import parse, play


def passes(path):
    mismatches = 0
    try:
        steps = parse(Path(path).read_text("utf-8"), path)
        for report in play(steps):
            print(report, end="\n\n", flush=True)
            mismatches += 1
    except (Failure, OSError) as error:
        print(error)
        return False
    print(f"{path}: {mismatches} of {len(steps)} steps failed" if mismatches else f"{path}: {len(steps)} steps passed")
    return mismatches == 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: python3 -m harness.transcript FILE...")
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    sys.stdout.reconfigure(errors="backslashreplace")
    results = [passes(path) for path in sys.argv[1:]]
    sys.exit(0 if all(results) else 1)
