"""`webmailuser create` that fails after adduser has begun: by a time limit, by a stop, beside a second create."""

import os
import signal
import subprocess
import time
import unittest
from pathlib import Path

from harness import Installation, wait_until
from harness.failure import PATIENCE, decode

FAILED = "error at webmailuser create\n\n"


class MailAccountsTest(unittest.TestCase):
    def setUp(self):
        self.installation = self.enterContext(Installation())
        self.accounts = self.installation.root / "etc/passwd"
        self.accounts.write_text("root:x:0:0:root:/root:/bin/bash\n")

    def listed(self):
        return [line.split(":")[0] for line in self.accounts.read_text().splitlines()]

    def start(self, line):
        return self.installation.start(*line.split(), stdout=subprocess.PIPE)

    def waits_for_the_accounts(self, process):
        """Whether the process has opened the folder of the accounts, whose lock one create at a time holds."""
        folder = os.path.realpath(self.installation.root / "etc")
        try:
            return any(os.path.realpath(fd) == folder for fd in Path(f"/proc/{process.pid}/fd").iterdir())
        except OSError:
            return False

    @staticmethod
    def reply(process):
        return decode(process.communicate(timeout=PATIENCE)[0])

    def assert_made_again(self, name):
        """The same create, run again, makes the account whole."""
        for program in ("adduser", "chpasswd"):
            self.installation.standin(program, "ok")
        self.installation.calls()
        self.assertEqual(self.installation.run(f"webmailuser create {name} pwd again1"), "")
        self.assertEqual(self.installation.calls()[1:], [f"chpasswd {name}:again1"])
        self.assertEqual(self.listed().count(name), 1)

    def assert_ended(self, program):
        """The held call to the stand-in was killed, and is let go so that the next one can be held."""
        self.assertFalse(os.path.exists(f"/proc/{self.installation.held(program)}"), f"{program} is left, or is not reaped")
        self.installation.release(program)

    def test_an_account_that_adduser_wrote_before_it_ran_out_of_time_is_removed(self):
        self.installation.standin("adduser", "linger eve")
        started = time.monotonic()
        creating = self.start("webmailuser create eve pwd hush1")
        self.assertIn("eve", self.listed() if self.installation.held("adduser") else [])
        self.assertEqual(self.reply(creating), FAILED)
        self.assertLess(time.monotonic() - started, 20)
        self.assertIn('"adduser" ran out of time', self.installation.log())
        self.assertEqual(self.installation.calls()[-1], "deluser --quiet eve")
        self.assertEqual(self.listed(), ["root"])
        self.assert_ended("adduser")
        self.assert_made_again("eve")

    def test_a_stop_removes_the_account_that_the_create_made_and_keeps_one_that_was_there(self):
        for program, steering, there in [("adduser", "linger", False), ("chpasswd", "hold", False), ("adduser", "linger", True)]:
            with self.subTest(program=program, there=there):
                name = f"{program[:3]}{int(there)}"
                if there:
                    self.installation.run(f"webmailuser create {name} pwd first1")
                self.installation.standin(program, f"{steering} {name}")
                creating = self.start(f"webmailuser create {name} pwd hush2")
                self.installation.held(program)
                self.installation.calls()
                creating.send_signal(signal.SIGTERM)
                stopped = time.monotonic()
                self.assertEqual(self.reply(creating), FAILED)
                self.assertLess(time.monotonic() - stopped, 5)
                self.assertEqual(creating.returncode, 0)
                self.assertIn(f'"{program}" was killed, as this process was asked to stop', self.installation.log())
                self.assertEqual(self.installation.calls(), [] if there else [f"deluser --quiet {name}"])
                self.assertEqual(name in self.listed(), there)
                self.assert_ended(program)
                if not there:
                    self.assert_made_again(name)

    def test_a_second_create_of_the_name_waits_and_removes_nothing(self):
        self.installation.standin("adduser", "hold eve")
        first = self.start("webmailuser create eve pwd first2")
        self.installation.held("adduser")
        second = self.start("webmailuser create eve pwd second2")
        time.sleep(0.5)
        self.assertEqual(len([call for call in self.installation.calls() if call.startswith("adduser")]), 1)
        self.installation.release("adduser")

        self.assertEqual(self.reply(first), "\n")
        self.assertEqual(self.reply(second), FAILED)
        self.assertEqual(self.listed(), ["root", "eve"])
        self.assertEqual([call for call in self.installation.calls() if not call.startswith("adduser")], ["chpasswd eve:first2"])

    def test_a_wait_for_another_create_ends_at_a_stop(self):
        self.installation.standin("adduser", "hold eve")
        self.start("webmailuser create eve pwd first3")
        self.installation.held("adduser")
        second = self.start("webmailuser create eve pwd second3")
        wait_until(lambda: self.waits_for_the_accounts(second), "the second create's wait")
        second.send_signal(signal.SIGTERM)
        stopped = time.monotonic()
        self.assertEqual(self.reply(second), FAILED)
        self.assertLess(time.monotonic() - stopped, 2)
        self.assertIn("is locked, and this process was asked to stop", self.installation.log())
        self.installation.release("adduser")


if __name__ == "__main__":
    unittest.main()
