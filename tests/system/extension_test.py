"""What a transcript cannot show of extensions: commands at the same moment, and the runner for remote units."""

import unittest
from concurrent.futures import ThreadPoolExecutor

from harness import Installation, sandbox


class ExtensionTest(unittest.TestCase):
    def test_agents_created_at_once_share_neither_number_nor_queue(self):
        commands = [f"extension create {numbers} agent acd1" for numbers in ("100-109", "200-209") * 2]
        with Installation() as installation, ThreadPoolExecutor(len(commands)) as pool:
            replies = "".join(pool.map(installation.run, commands))
            self.assertEqual((replies.count("Sucess"), replies.count("already define as agent")), (20, 20))
            self.assertEqual(installation.sql("main", "SELECT count(DISTINCT agent) FROM pbx.m_agentqueue"), [("20",)])
            self.assertEqual(len(list(installation.directory.iterdir())), 20)

    def test_only_a_unit_with_a_known_key_gets_a_command(self):
        for key, suite in (("known", "Known"), ("unknown", "NotTrusted"), ("changed", "NotTrusted")):
            with self.subTest(key), Installation(private_network=True) as installation:
                installation.serve("unit", key=key)
                program = sandbox.BUILD / "tests/unit/installed_tests"
                self.assertRegex(installation.execute(program, f"--gtest_filter=RemoteUnit{suite}.*"), r"PASSED +\] 1")
                self.assertIn("QLVOperation class Method: SSH() Error: ", installation.log())
