"""The transcripts are worth only as much as the runner's readiness to fail."""

import textwrap
import unittest

from harness import Failure, Installation
from harness.transcript import parse, play
from harness.transcript.expected import SKIP, AnyOrder, Expected


def failing_lines(transcript):
    """The numbers of the lines that are reported when the transcript is played."""
    steps = parse(textwrap.dedent(transcript).removeprefix("\n"))
    return [int(report.split(":")[1]) for report in play(steps)]


class HarnessTest(unittest.TestCase):
    def test_only_the_exact_reply_matches(self):
        cases = [
            ([], "", ["\n", " "]),
            (["done"], "done\n", ["done", "done \n", "Done\n", "done\n\n", "done\r\n", "not done\n", ""]),
            ([r"a.\s\c"], "a. ", ["a. \n", "a.", "ab "]),
            ([r"\e[1m\xff\\c"], "\x1b[1m\udcff\\c\n", ["\x1b[1m\udcff\\"]),
            (["id {*}."], "id 17.\n", ["id 1\n7.\n", "id 17\n"]),
            (["a", SKIP, "z"], "a\nb\nc\nz\n", ["a\nbz\n", "a\nz\nb\n"]),
            (["a", SKIP], "a\nb\nc", ["b\na\n"]),
            (
                ["h", *map(AnyOrder, ["a", "b {*}", "b"]), "z"],
                "h\nb 1\nb\na\nz\n",
                ["h\na\nb\nb\nz\n", "h\na\nb 1\nz\n", "a\nh\nb\nb 1\nz\n", "h\nb 1\nb\na\na\nz\n"],
            ),
            ([AnyOrder("a"), "b", AnyOrder("c"), AnyOrder(r"d\c")], "a\nb\nd\nc", ["c\nb\na\nd", "a\nb\nc\nd\n"]),
            (
                [*map(AnyOrder, [r"  1- {[a]}\t  2- {[b {*}]}\t", r"  3- {[c]}\t"]), AnyOrder("{[d"), AnyOrder("e]}")],
                "  1- c\t  2- a\t\n  3- b 1\t\nd\ne\n",
                [
                    "  2- c\t  1- a\t\n  3- b 1\t\nd\ne\n",
                    "  1- c\t  2- a\t  3- b 1\t\n\nd\ne\n",
                    "  1- c\t  2- c\t\n  3- b 1\t\nd\ne\n",
                ],
            ),
        ]
        for lines, right, wrong_ones in cases:
            Expected(lines).check(right)
            for wrong in wrong_ones:
                with self.subTest(lines=lines, wrong=wrong), self.assertRaises(Failure):
                    Expected(lines).check(wrong)

    def test_a_slip_of_the_pen_is_not_skipped(self):
        tables = ["each> a\n> {a}", "each> a | b\n> {a}\n= 1 | 2", "each> a\n> {a}\n= 1 | 2"]
        for text in ["", "> a\n|b", ">a", "| a", *tables]:
            with self.subTest(text), self.assertRaises(Failure):
                parse(text)

    def test_every_failing_step_is_reported(self):
        transcript = r"""
            main> SELECT 1, '', NULL
            | 1 | '' | NULL
            main> SELECT nothing
            hss> SELECT 1
            sh> echo complaint >&2
            sh> exit 3
            mian> SELECT 1
            each> sum | total
            apps> SELECT {sum}
            | {total}
            = 1 + 1 | 2
            = 2 + 2 | 5
            sh> apply_changes >/dev/null
            calls>
            """
        self.assertEqual(failing_lines(transcript), [3, 4, 5, 6, 7, 12, 14])

    def test_a_missing_standin_does_not_uncover_the_real_program(self):
        with Installation() as installation:
            for name in ("sudo", "adduser", "chpasswd"):
                installation.standin(name, "missing")
                self.assertEqual(installation.execute("/bin/bash", "-c", f"command -v {name} || true"), "")
