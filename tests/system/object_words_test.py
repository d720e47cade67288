"""Walks the dispatch table through the shell, whose catalogue is kept apart from it."""

import re
import subprocess
import unittest

from harness import Installation, sandbox
from harness.failure import PATIENCE, decode, encode


class ObjectWordsTest(unittest.TestCase):
    def test_the_shell_accepts_every_word_and_no_other(self):
        table = (sandbox.CHECKOUT / "cli/object_words.cpp").read_text().partition("DispatchTable table")[2]
        words = re.findall(r'^ {8}\{(?:\.word = )?"(\w+)"', table, re.MULTILINE)
        self.assertEqual(len(set(words)), 87)

        installation = self.enterContext(Installation())
        catalogue = installation.sql("main", "SELECT DISTINCT basecommand FROM pbx.m_commands")
        self.assertCountEqual([word for word, in catalogue], [*words, "phonestatus"])

        words.remove("nmsalert")  # It takes any verb.
        shell = installation.start("commandline", stdin=subprocess.PIPE, stderr=subprocess.PIPE)
        _, replies = shell.communicate(encode("".join(f"{word} frobnicate\n" for word in words)), 2 * PATIENCE)
        named = re.findall(r"invalid crud command for '?(\w+| )", decode(replies))
        misnamed = {"alarm": " ", "userrolemaster": "userrole"}
        self.assertEqual(named, [misnamed.get(word, word) for word in words])
