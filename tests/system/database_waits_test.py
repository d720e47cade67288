"""A database server that takes a statement and then answers nothing: each wait for it has its bound, and a stop ends
it within the stop's time, in every mode."""

import signal
import subprocess
import threading
import time
import unittest

from harness import Installation, network, numbers, wait_until
from harness.failure import PATIENCE, decode
from harness.tcp_client import PROMPT, Client

KEY = "00112233445566778899aabbccddeeff"


def green(text):
    return f"\x1b[0;92m{text}\x1b[0m\n"


class UnansweredStatementsTest(unittest.TestCase):
    """A database server that takes a statement and then answers nothing, as one that hangs or a network that drops
    without a reset."""

    def setUp(self):
        self.installation = self.enterContext(Installation(hss=True, private_network=True))

    def stopped_once_silent(self, process, kind):
        """How long the process takes to end once it is asked to stop while the database answers it nothing."""
        wait_until(lambda: self.installation.is_silent(kind), f"a statement to the {kind} database")
        time.sleep(0.3)
        process.send_signal(signal.SIGTERM)
        stopped = time.monotonic()
        process.wait(PATIENCE)
        return time.monotonic() - stopped

    def assert_whole(self, expected):
        self.assertEqual(numbers.whole_numbers(self.installation), (expected, []))

    def test_a_statement_left_unanswered_is_a_lost_database_after_15_s_and_not_waited_for_again(self):
        self.installation.database_silent("apps", from_statement="3301")
        reply, waited = self.installation.timed_run("extension create 3300-3302 phone")
        self.installation.database_up("apps")
        self.assertEqual(reply, "3300 phone created\nerror-failederror-failed")
        # Then the server is asked whether the statement waits for a lock, and it does not answer that either (5 s).
        self.assertTrue(15 <= waited < 15 + 5 + 4, waited)
        self.assert_whole(["3300"])
        self.assertIn("the server did not answer within 15 s, and the connection was given up", self.installation.log())

    def test_a_statement_that_waits_for_another_commands_lock_is_waited_for_past_15_s(self):
        # A command that queues another holds the key lock of the command log until its commit; a server that waits
        # for it sends nothing, as a silent one.
        holder = self.installation.connect("main")
        self.addCleanup(holder.close)
        holder.query("BEGIN; SELECT pg_advisory_xact_lock(hashtext('pbx.t_trelvoncommandslog'), 0)")
        releaser = threading.Timer(17, holder.query, ["COMMIT"])
        releaser.start()
        self.addCleanup(releaser.cancel)
        reply, waited = self.installation.timed_run("extension create 3330 phone", queued=True)
        self.assertEqual(reply, "")
        self.assertGreaterEqual(waited, 17)
        self.assertEqual(self.installation.queue(), [("N", "extension create 3330 phone")])

    def test_a_one_shot_asked_to_stop_ends_a_statement_left_unanswered(self):
        self.installation.database_silent("main", from_statement="3301")
        creating = self.installation.start("extension create 3300-3302 phone", stdout=subprocess.PIPE)
        waited = self.stopped_once_silent(creating, "main")
        self.assertLess(waited, 3)
        self.assertEqual((decode(creating.stdout.read()), creating.returncode), ("3300 phone created\nerror-failed\n", 0))
        self.installation.database_up("main")
        self.assert_whole(["3300"])

    def test_a_tcp_server_asked_to_stop_ends_a_statement_left_unanswered(self):
        self.installation.set("tcploginuser", "admin")
        self.installation.set("tcploginpassword", "Sesame")
        server = self.installation.start("Trelvon", "ignored")
        wait_until(lambda: network.is_listening(9001), "the server")
        client = Client().log_in()
        self.addCleanup(client.socket.close)
        self.installation.database_silent("apps", from_statement="3311")
        client.send(b"extension create 3310-3312 phone\n")
        waited = self.stopped_once_silent(server, "apps")
        self.assertLess(waited, 3)
        self.assertEqual(server.returncode, 0)
        self.assertEqual(client.rest(), b"3310 phone created\nerror-failed\n" + PROMPT)
        self.installation.database_up("apps")
        self.assert_whole(["3310"])

    def test_a_service_asked_to_stop_ends_a_lock_wait_whose_cancel_is_left_unanswered(self):
        self.installation.set("defaultuserpassword", "First@123")
        self.installation.database_silent("users", from_statement="alice")
        self.installation.run("user create alice", queued=True)
        service = self.installation.start("cliservice")
        waited = self.stopped_once_silent(service, "users")
        self.assertLess(waited, 3)
        self.assertEqual(service.returncode, 0)
        self.installation.database_up("users")
        # Nothing of it stays, and its row waits for the next start.
        self.assertEqual(self.installation.queue(), [("N", "user create alice")])
        self.assertEqual(self.installation.sql("users", "SELECT username FROM m_user"), [])
        self.assertEqual(self.installation.sql("apps", "SELECT loginid FROM users.m_users"), [])

    def test_a_shell_asked_to_stop_ends_a_statement_left_unanswered_and_then_itself(self):
        shell = self.installation.start("commandline", stdin=subprocess.PIPE, stderr=subprocess.PIPE)
        # The shell queues the command: its row is what the database does not answer.
        self.installation.database_silent("main", from_statement="pbx.t_trelvoncommandslog")
        shell.stdin.write(b"extension create 3320 phone\n")
        shell.stdin.flush()
        waited = self.stopped_once_silent(shell, "main")
        self.assertLess(waited, 3)
        self.assertEqual(shell.returncode, -signal.SIGTERM)
        # The command has ended, and answered, before the shell.
        self.assertEqual(decode(shell.stderr.read()), green("error: failed "))
        self.installation.database_up("main")
        self.assertEqual(self.installation.queue(), [])

    def make_keyed_volte_numbers(self, numbers_to_make):
        for number in numbers_to_make:
            self.installation.run(f"extension create {number} volte")
            self.installation.run(f"extension update {number} kval {KEY} opcval {KEY} imsival 42{number}")
        return [str(number) for number in numbers_to_make]

    def test_a_one_shot_asked_to_stop_ends_an_ims_statement_left_unanswered(self):
        kept = self.make_keyed_volte_numbers(range(3410, 3412))
        self.installation.database_silent("hss", from_statement="DELETE FROM imsu")
        deleting = self.installation.start("extension delete 3410-3411 phone", stdout=subprocess.PIPE)
        waited = self.stopped_once_silent(deleting, "hss")
        self.assertLess(waited, 3)
        # A failed statement's reply, as the delete of a phone gives it.
        self.assertEqual((decode(deleting.stdout.read()), deleting.returncode), ("3410 error-failed\n\n", 0))
        self.installation.database_up("hss")
        self.assert_whole(kept)

    def test_an_ims_prepare_left_unanswered_is_waited_for_once_and_its_queued_command_runs_again(self):
        line = "extension delete 3400-3402 phone"
        kept = self.make_keyed_volte_numbers(range(3400, 3403))

        self.installation.database_silent("hss", from_statement="DELETE FROM imsu")
        reply, waited = self.installation.timed_run(line)
        self.installation.database_up("hss")
        # The first number's statement failed; the others met a database that is not waited for again.
        self.assertEqual(reply, "3400 error-failed\n3401 error-failed3402 error-failed")
        self.assertLess(waited, 15 + 4)
        self.assert_whole(kept)

        # Queued, the run that lost the database does not count: the command runs again, whole, once it is back.
        self.installation.database_silent("hss", from_statement="DELETE FROM imsu")
        failures = self.installation.log().count("stays whole, as a subscriber may stay")
        self.installation.sql(
            "main",
            "INSERT INTO pbx.t_trelvoncommandslog (clicommand, executed, recordsource, outputfilename)"
            f" VALUES ('{self.installation.encipher('extension delete 3400 phone')}', 'N', 'cmd', '')",
        )
        self.installation.start("cliservice")
        wait_until(lambda: self.installation.log().count("stays whole, as a subscriber may stay") > failures, "a run")
        self.installation.database_up("hss")
        recorded = "SELECT executed, errormesage FROM pbx.t_trelvoncommandslog WHERE executed <> 'N'"
        wait_until(lambda: self.installation.sql("main", recorded), "the command to be recorded")
        self.assertEqual(self.installation.sql("main", recorded), [("Y", "no error (ran again after the database was lost)")])
        self.assert_whole(kept[1:])
        imsu = self.installation.sql("hss", "SELECT extension_number FROM imsu ORDER BY 1")
        self.assertEqual(imsu, [(number,) for number in kept[1:]])



if __name__ == "__main__":
    unittest.main()
