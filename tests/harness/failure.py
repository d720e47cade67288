"""How the harness gives up: one exception, and the helpers that raise it."""

import shlex
import subprocess
import time

PATIENCE = 30  # Seconds. Generous, as it is only ever used up by a test that fails.


class Failure(AssertionError):
    """A test cannot pass; the message says why."""


def decode(data):
    """Bytes as text. Bytes that are not UTF-8 survive a round trip through encode()."""
    return data.decode("utf-8", "surrogateescape")


def encode(text):
    return text.encode("utf-8", "surrogateescape")


def run_tool(*arguments, input="", **options):
    """Runs a program that is expected to succeed, and returns its output."""
    arguments = [str(argument) for argument in arguments]
    try:
        done = subprocess.run(arguments, input=encode(input), capture_output=True, timeout=4 * PATIENCE, **options)
    except (OSError, subprocess.TimeoutExpired) as error:
        raise Failure(str(error)) from None
    if done.returncode != 0:
        raise Failure(f"{shlex.join(arguments)} ended with status {done.returncode}\n{decode(done.stderr)}")
    return decode(done.stdout)


def wait_until(condition, what, timeout=PATIENCE):
    """Polls until the condition gives a true value, and returns that value."""
    deadline = time.monotonic() + timeout
    while not (value := condition()):
        if time.monotonic() > deadline:
            raise Failure(f"waited {timeout} seconds in vain for {what}")
        time.sleep(0.02)
    return value
