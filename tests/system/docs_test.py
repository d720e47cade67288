"""The `console` examples of the README and the command reference, typed page by page on a fresh installation: those
after `>` as bash passes them on when they follow `scripts/run`, those after the shell's prompt as one line."""

import re
import shlex
import unittest

from harness import Installation, wait_until
from harness.sandbox import CHECKOUT

# A command after the shell's prompt is queued.
SHELL_PROMPT = "ann.callserver@pbx # "


def examples(page):
    """Prompt, command and reply of each."""
    for block in re.findall(r"^```console\n(.*?)^```", page.read_text(), re.M | re.S):
        before, *parts = re.split(rf"^(> |{SHELL_PROMPT})(.*)\n", block, flags=re.M)
        assert not before, f"{page.name}: no command gives {before!r}"
        yield from zip(parts[::3], parts[1::3], parts[2::3])


def typed_in_bash(command):
    """The arguments that bash gives the program when a reader types `scripts/run ` and the command as the page shows
    it. Where bash would do more than split the line and take its quotes away (an operator, an expansion, a pattern, a
    comment), the page must quote it."""
    quote, escaped, word_starts = None, False, True
    for character in command:
        special = character in "$`!" or (not quote and (character in "|&;<>()*?[{" or word_starts and character in "#~"))
        if escaped or quote == "'" and character != "'":
            escaped = False
        elif special:
            raise AssertionError(f"bash takes {character!r} as more than a character of the word: {command}")
        elif character == "\\":
            escaped = True
        elif character in "'\"" and quote in (None, character):
            quote = None if quote else character
        word_starts = not quote and character in " \t"
    return shlex.split(command)


def as_seen(reply):
    return re.sub(r"\x1b\[[\d;]*m", "", re.sub(r"[ \t]+(?=(\x1b\[[\d;]*m)*$)", "", reply, flags=re.M)).strip("\n")


def in_any_order(reply):
    """Its lines, sorted, with the numbers that they start with in the order given: an example shows its rows in the
    order of one database, and the transcripts hold the orders that a listing promises."""
    lines = as_seen(reply).split("\n")
    numbers = [re.match(r" *\d*", line)[0] for line in lines]
    return numbers, sorted(line[len(number) :] for line, number in zip(lines, numbers))


class DocsTest(unittest.TestCase):
    maxDiff = None

    def type_queued(self, installation, command):
        """Answers as the shell does, once the service has caught up."""

        def keys(state):
            return installation.sql("main", f"SELECT outputfilename FROM pbx.t_trelvoncommandslog WHERE executed = '{state}'")

        if command.startswith("system approval "):
            command = "system approval " + keys("P")[0][0]
        reply = installation.run(command, queued=True)
        wait_until(lambda: not keys("N"), "the service")
        return reply

    def test_every_example_gives_its_reply(self):
        for page in [CHECKOUT / "README.md", *sorted(CHECKOUT.glob("docs/*.md"))]:
            if not (steps := list(examples(page))):
                continue
            with Installation() as installation:
                if any(prompt == SHELL_PROMPT for prompt, _, _ in steps):
                    installation.start("cliservice")
                for prompt, command, expected in steps:
                    with self.subTest(page=page.name, command=command):
                        queued = prompt == SHELL_PROMPT
                        if queued:
                            reply = self.type_queued(installation, command)
                        else:
                            reply = installation.run(typed_in_bash(command))
                        self.assertEqual(in_any_order(reply), in_any_order(expected))
