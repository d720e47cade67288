"""A program or database that a command waits for while it holds a number, and stops answering."""

import os
import signal
import subprocess
import time
import unittest

from harness import Installation, numbers, wait_until
from harness.failure import PATIENCE, decode

KEY = "00112233445566778899aabbccddeeff"

# Every change of a feature asks for a trap.
TRAP_FOR_EVERY_CHANGE = """CREATE OR REPLACE FUNCTION pbx.fn_getsnmptrapdetails(
        p_object text, p_number text, p_featurecode text, p_state text, p_workingtime boolean)
    RETURNS TABLE (
        sendsnmptrap integer, extcosvalue text, _featurecode text, _featuremode text, deviceip text, extname text)
    LANGUAGE sql AS $$ SELECT 1, $2, $3, $4, '192.0.2.10', NULL::text $$"""


class TimeLimitsTest(unittest.TestCase):
    def setUp(self):
        self.installation = self.enterContext(Installation(hss=True))
        self.installation.sql("main", "INSERT INTO pbx.extensions (extension, extension_type) VALUES ('2993', 'phone')")

    def start(self, line):
        return self.installation.start(line, stdout=subprocess.PIPE)

    @staticmethod
    def reply(process):
        return decode(process.communicate(timeout=PATIENCE)[0])

    def calls_to(self, program):
        """The calls to the stand-in since the last look, each as its first three words."""
        return [call.split()[:3] for call in self.installation.calls() if call.startswith(program + " ")]

    def second_command_on(self, number):
        """What a second command on the number answers, and how long it took."""
        return self.installation.timed_run(f"extension update {number} dnd on")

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

    def test_a_one_shot_asked_to_stop_keeps_whole_the_number_whose_proxy_subscriber_it_was_removing(self):
        self.installation.set("voipgateway", "true")
        self.installation.run("extension create 2702-2703 phone")
        made = self.installation.subscribers()
        self.installation.standin("kamctl", "hold rm 2702")
        deleting = self.start("extension delete 2702-2703 phone")
        held = self.installation.held("kamctl")
        deleting.send_signal(signal.SIGTERM)

        # The number at hand answers its failure, and the stop leaves the rest.
        self.assertEqual(self.reply(deleting), "2702 error-failed\n")
        self.assertFalse(os.path.exists(f"/proc/{held}"), "kamctl is left, or is not reaped")
        self.assertEqual(numbers.whole_numbers(self.installation)[0], ["2702", "2703"])
        self.assertEqual(self.installation.subscribers(), made)

    def test_a_stop_ends_the_process_within_3_s_whatever_programs_are_left(self):
        self.installation.set("sendsnmptrap", "true")
        self.installation.sql("main", TRAP_FOR_EVERY_CHANGE)
        self.installation.sql(
            "main", "INSERT INTO pbx.extensions (extension, extension_type) SELECT n::text, 'phone' FROM generate_series(2742, 2745) n"
        )
        self.installation.standin("send_snmp_traps", "hold dnd")
        self.installation.calls()
        updating = self.start("extension update 2742-2745 dnd on")
        first = self.installation.held("send_snmp_traps")
        time.sleep(0.5)
        updating.send_signal(signal.SIGTERM)
        stopped = time.monotonic()

        # The traps follow the change of every number, and each one after the stop gets what is left of its time.
        self.assertEqual(self.reply(updating), "\n2742 :dnd on\n2743 :dnd on\n2744 :dnd on\n2745 :dnd on\n")
        self.assertLess(time.monotonic() - stopped, 3)
        self.assertFalse(os.path.exists(f"/proc/{first}"), "the trap sender is left, or is not reaped")
        self.assertFalse(os.path.exists(f"/proc/{self.installation.held('send_snmp_traps')}"))
        log = self.installation.log()
        self.assertEqual(log.count('send_snmp_traps" was killed, as this process was asked to stop'), 2, log)
        self.assertEqual(log.count("was not run, as this process was asked to stop and its time to finish is over"), 2)
        self.assertEqual(len(self.calls_to("send_snmp_traps")), 2)

    def test_a_stop_ends_the_wait_for_a_number_that_another_session_holds(self):
        self.installation.sql("main", "INSERT INTO pbx.extensions (extension, extension_type) VALUES ('2994', 'phone')")
        numbers.hold(self.installation, "2993")
        updating = self.start("extension update 2993-2994 dnd on")
        numbers.await_a_command_at_a_held_number(self.installation)
        updating.send_signal(signal.SIGTERM)
        stopped = time.monotonic()
        reply = self.reply(updating)
        self.assertLess(time.monotonic() - stopped, 3)
        numbers.release(self.installation)

        # The number at hand answers its failure and is left as it was, and the rest is left undone.
        self.assertEqual(reply, "failed :2993 dnd on\n")
        self.assertEqual(self.installation.sql("main", "SELECT extension FROM pbx.extensions_services"), [])
        log = self.installation.log()
        self.assertIn("the wait for the lock of pbx.extensions 2993 was given up, as this process was asked to stop", log)
        self.assertIn("Stopping: the rest of the command was left undone", log)

    def test_a_program_that_ran_out_of_time_is_not_waited_for_again_in_the_same_command(self):
        self.installation.set("voipgateway", "true")
        self.installation.standin("kamctl", "hold add")
        self.installation.calls()
        started = time.monotonic()
        reply = self.installation.run("extension create 2790-2793 phone")
        self.assertLess(time.monotonic() - started, 20)

        # The proxy's failure is only logged, as it is when kamctl cannot start; the switch is still told.
        self.assertEqual(reply, "".join(f"{number} phone created\n" for number in range(2790, 2794)))
        self.assertEqual(self.calls_to("kamctl"), [["kamctl", "add", "2790"]])
        log = self.installation.log()
        self.assertEqual(log.count('"kamctl" ran out of time'), 1)
        self.assertEqual(log.count('Error: "kamctl" was not run, as it ran out of time earlier in this command'), 3)
        self.installation.standin("kamctl", "ok")
        self.installation.run("extension create 2795 phone")
        self.assertEqual(self.calls_to("kamctl"), [["kamctl", "add", "2795"]])

    def test_a_restore_keeps_the_subscribers_that_a_program_out_of_time_cannot_make_again(self):
        self.installation.set("voipgateway", "true")
        self.installation.run("extension create 2881-2884 phone")
        numbers = [str(number) for number in range(2881, 2885)]
        self.installation.sql("main", f"INSERT INTO subscriber (username) VALUES {', '.join(f'({n!r})' for n in numbers)}")
        self.installation.standin("kamctl", "hold add")
        self.installation.calls()
        started = time.monotonic()
        reply = self.installation.run("extension update restore sipuser")
        self.assertLess(time.monotonic() - started, 20)

        # Only the number whose call hung has lost its subscriber; the others keep theirs, and count as not restored.
        self.assertEqual(reply, "\n")
        [hung] = [number for _, _, number in self.calls_to("kamctl")]
        kept = self.installation.sql("main", "SELECT username FROM subscriber ORDER BY 1")
        self.assertEqual(kept, [(number,) for number in numbers if number != hung])
        log = self.installation.log(last_command=True)
        self.assertEqual(log.count('"kamctl" ran out of time'), 1)
        skipped = 'Exception at executeRestoreSipUser Error: "kamctl" was not run, as it ran out of time earlier in this command'
        # Each of the other phones, 2993 among them, is left as it is.
        self.assertEqual(log.count(skipped), 4)

    def test_a_program_that_floods_its_output_does_not_grow_the_process(self):
        self.installation.set("voipgateway", "true")
        self.assertEqual(self.installation.run("extension create 2720 phone"), "2720 phone created\n")
        # It does its work, read back as any call is, and then floods both streams.
        flood = self.installation.root / "usr/bin/kamctl"
        standin = os.readlink(flood)
        flood.unlink()
        flood.write_text(f'#!/bin/sh\n"{standin}" "$@"\nhead -c 400000000 /dev/zero\nhead -c 400000000 /dev/zero >&2\n')
        flood.chmod(0o755)
        changing = self.start("extension update 2720 pwd sip Abc12345")
        output = decode(changing.stdout.read())
        _, status, usage = os.wait4(changing.pid, 0)
        self.assertEqual((output, status), ("\n2720 :Update sip Password Sucessfully\n", 0))
        # Kilobytes: the program itself takes some 100 MB under the sanitizers.
        self.assertLess(usage.ru_maxrss, 300_000)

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


# A peer that has not answered within its limit is not waited for again in the same command: not by the next number, nor
# by a confirmation or a take-back. Each row makes numbers of the IMS database's concern, with `kval` keys or none, and
# deletes them while that database answers nothing, as a server that is stopped; the first number waits out the limit
# of MariaDB's client, 15 s, and no other waits again. What stays is the numbers left whole.
IMS_SILENT = [
    # make,                                keys,  delete,                             reply,                                   whole
    ("extension create 2001-2005 volte",   False, "extension delete all",             "Extension: All extensions having type phone,fax,dispatcher,siptrunk,emergencyphone,agent deleted\n", []),
    ("extension create 2001-2005 volte",   True,  "extension delete 2001-2005 phone", "".join(f"{n} error-failed" for n in range(2001, 2006)), [str(n) for n in range(2001, 2006)]),
]  # fmt: skip


class SilentPeersTest(unittest.TestCase):
    def setUp(self):
        self.installation = self.enterContext(Installation(hss=True, private_network=True))

    def test_a_range_waits_for_a_silent_ims_database_once(self):
        for make, keys, line, reply, whole in IMS_SILENT:
            with self.subTest(line, keys=keys):
                self.installation.run(make)
                # The numbers that `extension delete all` sweeps.
                self.installation.sql("main", "UPDATE pbx.extensions SET side = 1")
                for number in range(2001, 2006) if keys else ():
                    self.installation.run(f"extension update {number} kval {KEY} opcval {KEY} imsival 42{number}")
                self.installation.database_silent("hss")
                try:
                    answered, waited = self.installation.timed_run(line)
                finally:
                    self.installation.database_up("hss")
                self.assertEqual(answered, reply)
                self.assertLess(waited, 35)
                self.assertEqual(numbers.whole_numbers(self.installation), (whole, []))
                # The same delete, once the database answers, finishes them.
                if whole:
                    self.installation.run(line)
                self.assertEqual(numbers.whole_numbers(self.installation), ([], []))
                self.assertEqual(self.installation.sql("hss", "SELECT extension_number FROM imsu"), [])

    def test_a_range_asks_a_silent_service_once(self):
        self.installation.run("extension create 2001-2005 volte")
        self.installation.serve("ims", status=None)
        self.installation.calls()
        # The service's failure is only logged; its time-out is the setting's, 1 s.
        reply = self.installation.run("extension delete 2001-2005 volte")
        self.assertEqual(reply, "".join(f"{number} volte deleted\n" for number in range(2001, 2006)))
        told = [call for call in self.installation.calls() if call.startswith("http ")]
        self.assertEqual(told, ["http DELETE /system/v2/extensions/updateHSS/2001"])
        self.assertEqual(numbers.whole_numbers(self.installation), ([], []))

    def test_a_create_waits_for_a_silent_apps_database_once(self):
        self.installation.database_silent("apps")
        try:
            reply, waited = self.installation.timed_run("extension create 2763 phone")
        finally:
            self.installation.database_up("apps")
        # PostgreSQL's connect limit, 5 s, once: the mailbox that never reached the database needs no take-back.
        self.assertEqual(reply, "error-failed")
        self.assertLess(waited, 5 + 4)
        self.assertEqual(numbers.whole_numbers(self.installation), ([], []))
        self.assertEqual(self.installation.run("extension create 2763 phone"), "2763 phone created\n")
        self.assertEqual(numbers.whole_numbers(self.installation), (["2763"], []))
        self.assertEqual(self.installation.sql("apps", "SELECT username FROM voicemail_prefs"), [("2763",)])

    def remote_users(self, *numbers_of_the_unit):
        self.installation.sql(
            "main",
            "INSERT INTO pbx.extensions (extension, extension_type, remoteuserip) VALUES "
            + ", ".join(f"('{number}', 'remoteuser', '127.0.0.1')" for number in numbers_of_the_unit),
        )

    def test_a_range_waits_for_a_silent_remote_unit_once(self):
        numbers_of_the_unit = ("2790", "2791", "2792")
        self.remote_users(*numbers_of_the_unit)
        line = "extension update 2790-2792 dnd on rsu"
        codes = "SELECT extension FROM pbx.extensions_services WHERE service_code = 'dnd' ORDER BY extension"
        # A unit that has stopped is waited for as long as its login, 10 s; one whose shell never prompts, as long as
        # the three waits of one call, 30 s; one that prompts and leaves the command unanswered, as long as the wait
        # for its answer, 10 s. Each once; the local change is made whatever the unit printed.
        first = [f"ssh set {numbers_of_the_unit[0]} dnd on"]
        for unit, limit, typed in (
            (dict(silent=True), 10, []),
            (dict(greeting_delay="never"), 30, []),
            (dict(greeting_delay="mute"), 10, first),
        ):
            with self.subTest(**unit):
                self.installation.serve("unit", **unit)
                self.installation.calls()
                reply, waited = self.installation.timed_run(line)
                told = "Remote unit\r\nunit>" if typed else ""
                self.assertEqual(reply, told + "".join(f"\n{number} :dnd on" for number in numbers_of_the_unit))
                self.assertLess(waited, limit + 4)
                self.assertEqual(self.installation.calls(), typed)
                self.assertEqual(self.installation.sql("main", codes), [(number,) for number in numbers_of_the_unit])
                # The same command, once the unit answers, tells it.
                self.installation.serve("unit")
                self.installation.calls()
                self.installation.run(line)
                self.assertEqual(self.installation.calls(), [f"ssh set {number} dnd on" for number in numbers_of_the_unit])

    def test_a_stop_ends_the_waits_for_a_remote_unit(self):
        # Within the first of the three waits of a shell that never prompts: the number at hand is finished at once,
        # whatever the unit printed, and the rest of the range is left.
        self.remote_users("2790", "2791")
        self.installation.serve("unit", greeting_delay="never")
        command = self.installation.start("extension update 2790-2791 dnd on rsu", stdout=subprocess.PIPE)
        time.sleep(2)
        command.send_signal(signal.SIGTERM)
        stopped = time.monotonic()
        reply = decode(command.communicate(timeout=PATIENCE)[0])
        self.assertLess(time.monotonic() - stopped, 3)
        self.assertIn("2790 :dnd on", reply)
        self.assertNotIn("2791", reply)
        codes = "SELECT extension FROM pbx.extensions_services WHERE service_code = 'dnd'"
        self.assertEqual(self.installation.sql("main", codes), [("2790",)])

    def test_a_unit_that_prompts_after_one_wait_is_told_at_the_second_attempt(self):
        self.remote_users("2790")
        self.installation.serve("unit", greeting_delay=12)
        self.installation.calls()
        told = "Remote unit\r\nunit> set 2790 dnd on\r\nOK\r\nunit>"
        self.assertEqual(self.installation.run("extension update 2790 dnd on rsu"), told + "\n2790 :dnd on")
        self.assertEqual(self.installation.calls(), ["ssh set 2790 dnd on"])

if __name__ == "__main__":
    unittest.main()
