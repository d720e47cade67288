"""A program or database that a command waits for while it holds a number, and stops answering."""

import os
import signal
import subprocess
import time
import unittest

from harness import Installation, wait_until
from harness.failure import PATIENCE, decode

KEY = "00112233445566778899aabbccddeeff"


class TimeLimitsTest(unittest.TestCase):
    def setUp(self):
        self.installation = self.enterContext(Installation(hss=True))
        self.installation.sql("main", "INSERT INTO pbx.extensions (extension, extension_type) VALUES ('2993', 'phone')")

    def start(self, line):
        return self.installation.start(line, stdout=subprocess.PIPE)

    @staticmethod
    def reply(process):
        return decode(process.communicate(timeout=PATIENCE)[0])

    def second_command_on(self, number):
        """What a second command on the number answers, and how long it took."""
        started = time.monotonic()
        reply = self.installation.run(f"extension update {number} dnd on")
        return reply, time.monotonic() - started

    def test_a_proxy_command_that_hangs_holds_its_number_no_longer_than_its_time_limit(self):
        self.installation.set("voipgateway", "true")
        self.assertEqual(self.installation.run("extension create 2700 phone"), "2700 phone created\n")
        self.installation.standin("kamctl", "hold passwd 2700")
        changing = self.start("extension update 2700 pwd sip Held55")
        held = self.installation.held("kamctl")

        reply, waited = self.second_command_on("2700")
        self.assertEqual(reply, "\n2700 :dnd on")
        self.assertLess(waited, 20)
        self.assertEqual(self.reply(changing), "failed :2700 password sip\n")
        self.assertFalse(os.path.exists(f"/proc/{held}"), "kamctl is left, or is not reaped")
        self.assertIn('Exception at updateKamailioPwd Error: "kamctl" ran out of time', self.installation.log())

    def test_a_one_shot_asked_to_stop_ends_the_proxy_command_that_it_waits_for(self):
        self.installation.set("voipgateway", "true")
        self.installation.standin("kamctl", "hold add 2701")
        creating = self.start("extension create 2701 phone")
        held = self.installation.held("kamctl")
        creating.send_signal(signal.SIGTERM)
        stopped = time.monotonic()

        # The proxy's failure is only logged, as it is when kamctl cannot start.
        self.assertEqual(self.reply(creating), "2701 phone created\n\n")
        self.assertLess(time.monotonic() - stopped, 5)
        self.assertEqual(creating.returncode, 0)
        self.assertFalse(os.path.exists(f"/proc/{held}"), "kamctl is left, or is not reaped")
        self.assertIn('"kamctl" was killed, as this process was asked to stop', self.installation.log())

    def test_a_locked_ims_table_holds_a_number_no_longer_than_the_time_limit(self):
        locker = self.installation.hss_client()
        self.addCleanup(locker.stdout.close)
        self.addCleanup(locker.wait)
        self.addCleanup(locker.stdin.close)
        locker.stdin.write("LOCK TABLES imsu WRITE; SELECT 'locked';\n")
        locker.stdin.flush()
        self.assertEqual(locker.stdout.readline(), "locked\n")

        started = time.monotonic()
        updating = self.start(f"extension update 2993 kval {KEY} opcval {KEY} imsival 404")
        waiting = "SELECT count(*) FROM information_schema.processlist WHERE db = DATABASE() AND state LIKE '%lock%'"
        wait_until(lambda: self.installation.sql("hss", waiting) == [("1",)], "the update at the locked table")
        reply, waited = self.second_command_on("2993")
        self.assertEqual(reply, "\n2993 :dnd on")
        self.assertLess(waited, 20)
        self.assertEqual(
            self.reply(updating),
            "Failed to updateHSS extension:2993 kvalue: **** opval:**** imsival:404, due to updatefail in hss_db\n\n",
        )
        self.assertLess(time.monotonic() - started, 20)
        self.assertIn("Lost connection", self.installation.log())


if __name__ == "__main__":
    unittest.main()
