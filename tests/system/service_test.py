"""The queued-command service as a process, with its database failing under it."""

import signal
import time
import unittest

from harness import Installation, numbers, wait_until
from harness.failure import PATIENCE
from harness.numbers import WAITING_FOR_A_NUMBER

COMMAND_LOG = "pbx.t_trelvoncommandslog"


class ServiceTest(unittest.TestCase):
    def setUp(self):
        self.installation = self.enterContext(Installation(private_network=True))

    def sql(self, statement):
        return self.installation.sql("main", statement)

    def add_row(self, cipher_text, state="N", source="cmd", key=""):
        self.sql(
            f"INSERT INTO {COMMAND_LOG} (clicommand, executed, recordsource, outputfilename)"
            f" VALUES ('{cipher_text}', '{state}', '{source}', '{key}')"
        )

    def add_command(self, line, **columns):
        self.add_row(self.installation.encipher(line), **columns)

    def states(self):
        return "".join(state for (state,) in self.sql(f"SELECT executed FROM {COMMAND_LOG} ORDER BY id"))

    def await_states(self, states):
        wait_until(lambda: self.states() == states, f"the states {states}")

    def await_log(self, text, times=1):
        wait_until(lambda: self.installation.log().count(text) >= times, text)

    def hold(self, number):
        numbers.hold(self.installation, number)

    def release(self):
        numbers.release(self.installation)

    def await_a_command_at_a_held_number(self):
        numbers.await_a_command_at_a_held_number(self.installation)

    def assert_whole(self, expected):
        """Each of the numbers, and no other, has its row, routing row, service codes, mailbox and file."""
        self.assertEqual(numbers.whole_numbers(self.installation), ([str(number) for number in expected], []))

    def stop_the_databases(self):
        for kind in ("main", "apps", "users"):
            self.installation.database_down(kind)
        self.release()
        self.await_log("databse not connected")
        for kind in ("main", "apps", "users"):
            self.installation.database_up(kind)

    def break_the_waiting_connection(self):
        self.sql(f"SELECT pg_terminate_backend(pid) {WAITING_FOR_A_NUMBER}")
        self.release()

    def test_rows_run_in_order_and_after_approval(self):
        self.add_command("api update F1 apiname approved", state="P", key="7-s1")
        self.add_command("system bookmark", source="web")
        self.add_row("")
        self.add_command("api update F1 apiname first", source="CMD")
        self.add_command("pri read pwd hunter22")
        self.installation.run("api update F1 apiname second", queued=True)
        self.installation.environment["TZ"] = "EAST-14"
        self.installation.start("cliservice")

        self.await_states("PNNYYY")
        self.assertIn("second", self.installation.run("api read list"))
        recorded = self.sql(
            "SELECT executionstarted, errormesage, executionendtime >= executionstarttime,"
            " abs(extract(epoch FROM executionstarttime - (now() AT TIME ZONE 'UTC' + '14 h'))) < 600,"
            " executionstarttime - lag(executionendtime) OVER (ORDER BY id) >= '1 s'"
            f" FROM {COMMAND_LOG} WHERE executed = 'Y' ORDER BY id"
        )
        self.assertEqual(recorded, [("t", "no error", "t", "t", paused) for paused in (None, "t", "t")])
        self.assertIn("read-pri\tpri read pwd ****", self.installation.log())
        self.assertNotIn("hunter22", self.installation.log())

        self.installation.run("system approval 7-s1", queued=True)
        self.await_states("YNNYYYY")
        self.assertIn("approved", self.installation.run("api read list"))

    def test_the_database_goes_away_and_comes_back(self):
        self.add_command("system bookmark")
        self.installation.start("cliservice")
        self.await_states("Y")
        self.installation.database_down("main")
        self.await_log("switch database still not connected ... Trying to connected")
        self.add_command("system applychanges")
        self.installation.database_up("main")
        self.await_states("YY")
        self.assertEqual(self.installation.calls(), ["sipserver_bookmarks", "apply_changes"])

    def test_a_row_that_cannot_be_recorded_runs_once_and_holds_nothing_up(self):
        self.sql(f"ALTER TABLE {COMMAND_LOG} ADD CONSTRAINT stuck CHECK (outputfilename <> 'stuck' OR executed = 'N')")
        self.add_command("system bookmark", key="stuck")
        self.add_command("system applychanges")
        self.installation.start("cliservice")
        self.await_log("Exception in database update (a) :", times=3)
        self.assertEqual(self.states(), "NY")
        self.sql(f"ALTER TABLE {COMMAND_LOG} DROP CONSTRAINT stuck")
        self.await_states("YY")
        self.assertEqual(self.installation.calls(), ["sipserver_bookmarks", "apply_changes"])

    def test_a_service_that_is_killed_loses_no_command(self):
        gate = self.installation.root / "usr/bin/apply_changes"
        gate.unlink()
        # A program runs in a folder of its own, so the mark that it has killed the service once is kept in the root.
        killed = self.installation.root / "killed"
        gate.write_text(f"#!/bin/sh\n[ -e {killed} ] || {{ touch {killed}; kill -9 $PPID; }}\n")
        gate.chmod(0o755)
        self.add_command("system applychanges")
        self.add_command("company create C1 Acme")
        self.assertEqual(self.installation.start("cliservice").wait(PATIENCE), -9)
        self.assertEqual(self.states(), "NN")

        # Now it dies between executing the second command and recording it, so that one runs twice.
        self.sql(f"BEGIN; SELECT FROM {COMMAND_LOG} WHERE id = 2 FOR UPDATE")
        service = self.installation.start("cliservice")
        self.await_log("Database updating:", times=2)
        service.kill()
        self.sql(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
            " WHERE datname = current_database() AND pid <> pg_backend_pid(); COMMIT"
        )
        self.installation.start("cliservice")
        self.await_states("YY")
        self.assertEqual(self.sql("SELECT code FROM billing.m_company"), [("C1",)])

    def test_an_unreadable_command_is_recorded_as_a_failure(self):
        self.add_row("no cipher text")
        self.add_command("system bookmark")
        self.installation.start("cliservice")
        self.await_states("YY")
        (first,), (second,) = self.sql(f"SELECT errormesage FROM {COMMAND_LOG} ORDER BY id")
        self.assertRegex(first, r"^exception at decryptcontains \(\) :.")
        self.assertEqual(second, "no error")

    def test_no_row_is_taken_without_a_passphrase(self):
        self.add_command("system bookmark")
        self.installation.set("cipherpassphrase", "")
        self.installation.start("cliservice")
        self.await_log("cipherpassphrase is not set", times=2)
        self.assertEqual(self.states(), "N")

    def test_a_command_cut_short_by_a_lost_database_runs_again(self):
        self.installation.start("cliservice")
        made = []
        for first, (case, lose_it) in zip(
            (5000, 6000),
            [("the server stops", self.stop_the_databases), ("its connection breaks", self.break_the_waiting_connection)],
        ):
            with self.subTest(case):
                self.hold(first + 10)
                self.add_command(f"extension create {first}-{first + 19} phone")
                self.await_a_command_at_a_held_number()
                lose_it()
                wait_until(lambda: self.states().endswith("Y"), "the command to be recorded")
                made += range(first, first + 20)
                self.assert_whole(made)
                (recorded,) = self.sql(f"SELECT errormesage FROM {COMMAND_LOG} ORDER BY id DESC LIMIT 1")
                self.assertEqual(recorded, ("no error (ran again after the database was lost)",))

    def test_a_command_that_loses_another_database_waits_for_it_and_runs_again(self):
        self.installation.set("defaultuserpassword", "First@123")
        self.installation.start("cliservice")
        for case, kind, command, lose_it in [
            ("the apps database in the middle of a range", "apps", "extension create 3000-3019 phone", True),
            ("the users database from the start", "users", "user create alice", False),
        ]:
            with self.subTest(case):
                waits = self.installation.log().count("the queued command waits")
                if lose_it:
                    self.hold(3010)
                    self.add_command(command)
                    self.await_a_command_at_a_held_number()
                    self.installation.database_down(kind)
                    self.release()
                else:
                    self.installation.database_down(kind)
                    self.add_command(command)
                self.await_log("the queued command waits", times=waits + 1)
                self.assertTrue(self.states().endswith("N"))
                self.installation.database_up(kind)
                wait_until(lambda: self.states().endswith("Y"), "the command to be recorded")
                # Once cut short and once whole: it waited for the database rather than running again at once.
                self.assertEqual(self.installation.log().count(f"cliservice - {command}\n"), 2)
                (recorded,) = self.sql(f"SELECT errormesage FROM {COMMAND_LOG} ORDER BY id DESC LIMIT 1")
                self.assertEqual(recorded, ("no error (ran again after the database was lost)",))
        self.assert_whole(range(3000, 3020))
        self.assertEqual(self.installation.sql("users", "SELECT username FROM m_user"), [("alice",)])
        self.assertEqual(self.installation.sql("apps", "SELECT loginid FROM users.m_users"), [("alice",)])

    def test_a_command_that_always_loses_the_database_is_given_up_after_three_runs(self):
        # The server ends the number's transaction while the console keeps the command waiting.
        self.sql(
            "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET idle_in_transaction_session_timeout = ''1s''',"
            " current_database()); END $$"
        )
        self.installation.standin("fs_cli", "slow 2 global_getvar local_ip_v4")
        self.add_command("extension create 2700 phone")
        self.add_command("company create C1 Acme")
        started = time.monotonic()
        self.installation.start("cliservice")
        self.await_states("YY")
        self.assertLess(time.monotonic() - started, 20)
        self.assertEqual(
            self.sql(f"SELECT errormesage FROM {COMMAND_LOG} ORDER BY id"),
            [("given up after 3 runs that lost a database while it could be reached",), ("no error",)],
        )
        self.assertEqual(self.installation.calls().count('fs_cli -x "global_getvar local_ip_v4"'), 3)
        self.assertEqual(self.sql("SELECT extension FROM pbx.extensions"), [])
        self.assertEqual(list(self.installation.directory.iterdir()), [])
        # Nor does it leave a mailbox in the other database.
        self.assertEqual(self.installation.sql("apps", "SELECT username FROM voicemail_prefs WHERE username = '2700'"), [])
        self.assertEqual(self.sql("SELECT code FROM billing.m_company"), [("C1",)])

    def test_a_stopped_service_leaves_the_number_that_it_waits_for(self):
        self.hold(5005)
        self.add_command("extension create 5000-5019 phone")
        service = self.installation.start("cliservice")
        self.await_a_command_at_a_held_number()
        service.terminate()
        self.assertEqual(service.wait(3), 0)
        self.release()
        self.assert_whole(range(5000, 5005))
        self.assertEqual(self.states(), "N")

        service = self.installation.start("cliservice")
        self.await_states("Y")
        self.assert_whole(range(5000, 5020))
        self.assertEqual(self.sql(f"SELECT errormesage FROM {COMMAND_LOG}"), [("no error",)])
        service.send_signal(signal.SIGINT)
        self.assertEqual(service.wait(2), 0)
