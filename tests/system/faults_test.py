"""One long-lived process while the things around it fail and come back, and several processes on the same numbers."""

import os
import re
import subprocess
import time
import unittest
from concurrent.futures import ThreadPoolExecutor
from xml.etree import ElementTree

from harness import Installation, network, numbers, wait_until
from harness.failure import PATIENCE, decode
from harness.tcp_client import PROMPT, Client

KEY = "00112233445566778899aabbccddeeff"
# The statements of this installation's databases that wait for any lock.
WAITING = "SELECT count(*) FROM pg_locks JOIN pg_database ON database = oid WHERE datname = current_database() AND NOT granted"


NUMBERS = ("2001", "2002")
FAILED_REMOVAL = re.compile(r"ERROR \S+ - 2001 stays whole, as a subscriber may stay: \S")
NO_IMS_SERVER = "jdbc:mysql://127.0.0.1:1/hss_db"
ALL_DELETED = "Extension: All extensions having type phone,fax,dispatcher,siptrunk,emergencyphone,agent deleted\n"
SWEPT = """UPDATE pbx.extensions SET side = 1, groupcode = '10';
           DELETE FROM pbx.m_groupmaster; INSERT INTO pbx.m_groupmaster (groupcode, groupname) VALUES ('10', 'Yard')"""

# Whole or absent, ways in included: a delete removes the numbers with their proxy and IMS subscribers, or keeps all
# of them and answers its failure. A number without keys never waits for the IMS database, and the proxy's subscriber,
# which cannot be put back, goes only once every store after it answers now. Each row makes 2001 and 2002 in gateway
# mode, of the subtype, with `kval` keys or none, and deletes them while the fault lasts, in the way given: what stays
# is the numbers left whole and the proxy subscribers left, and a delete once the fault is over removes them.
WAYS_IN = [
    # fault,                 subtype, keys,  way,        delete,                             reply,                                       whole,   proxy
    ("none",                 "volte", False, "one-shot", "extension delete 2001-2002 volte", "2001 volte deleted\n2002 volte deleted\n", (),      ()),
    ("no IMS server",        "volte", False, "one-shot", "extension delete 2001-2002 volte", "2001 volte deleted\n2002 volte deleted\n", (),      ()),
    ("no IMS server",        "volte", False, "one-shot", "extension delete 2001-2002 phone", "2001 volte deleted\n2002 volte deleted\n", (),      ()),
    ("no IMS server",        "vonr",  False, "one-shot", "extension delete 2001-2002 Room",  "2001 Room deleted\n2002 Room deleted\n",   (),      ()),
    ("no IMS server",        "volte", False, "one-shot", "extension delete all",             ALL_DELETED,                                 (),      ()),
    ("no IMS server",        "vonr",  False, "one-shot", "membergroup delete 10",            "Membergroup code -> 10 deleted successfully", (),    ()),
    # The queue goes on, as nothing waits for a database that the installation may not have.
    ("no IMS server",        "vonr",  False, "queue",    "extension delete 2001-2002 phone", "no error",                                  (),      ()),
    ("no IMS server",        "volte", True,  "one-shot", "extension delete 2001-2002 phone", "2001 error-failed2002 error-failed",        NUMBERS, NUMBERS),
    ("apps down",            "volte", False, "one-shot", "extension delete 2001 phone",      "2001 error-failed",                         NUMBERS, NUMBERS),
    ("apps down",            "volte", False, "one-shot", "extension delete 2001-2002 phone", "2001 error-failed2002 error-failed",        NUMBERS, NUMBERS),
    ("apps down",            "volte", False, "one-shot", "extension delete all",             "\n",                                        NUMBERS, NUMBERS),
    ("apps down",            "volte", False, "one-shot", "membergroup delete 10",            "",                                          NUMBERS, NUMBERS),
    ("apps down",            "volte", False, "tcp",      "extension delete 2001-2002 phone", "2001 error-failed2002 error-failed",        NUMBERS, NUMBERS),
    ("apps down",            "volte", False, "queue",    "extension delete 2001-2002 phone", None,                                        NUMBERS, NUMBERS),
    # The first number's subscriber goes before its IMS database stops; the second's stays, as with no IMS server.
    ("IMS stops at rm 2001", "volte", True,  "one-shot", "extension delete 2001-2002 phone", "2001 error-failed\n2002 error-failed",        NUMBERS, ("2002",)),
]  # fmt: skip


class FaultsTest(unittest.TestCase):
    def setUp(self):
        self.installation = self.enterContext(Installation(hss=True, private_network=True))

    def connect(self):
        self.installation.set("tcploginuser", "admin")
        self.installation.set("tcploginpassword", "Sesame")
        self.installation.start("trelvon")
        wait_until(lambda: network.is_listening(9001), "the server")
        self.client = Client().log_in()
        self.addCleanup(self.client.socket.close)

    def reply(self, line):
        return decode(self.client.command(line.encode()).removesuffix(b"\n" + PROMPT))

    def numbers(self):
        return [number for (number,) in self.installation.sql("main", "SELECT extension FROM pbx.extensions ORDER BY 1")]

    def test_a_delete_removes_every_way_in_or_keeps_its_numbers_whole(self):
        self.installation.serve("ims")
        self.installation.set("voipgateway", "true")
        ims_database = self.installation.get("hssdburl")
        for fault, subtype, keys, way, line, reply, whole, proxy in WAYS_IN:
            with self.subTest(fault, subtype=subtype, keys=keys, way=way, line=line):
                self.installation.run(f"extension create 2001-2002 {subtype}")
                for number in NUMBERS if keys else ():
                    self.installation.run(f"extension update {number} kval {KEY} opcval {KEY} imsival 42{number}")
                self.installation.sql("main", SWEPT)
                self.installation.calls()
                logged = len(FAILED_REMOVAL.findall(self.installation.log()))
                try:
                    self.assertEqual(self.delete_during(fault, way, line), reply)

                    self.assertEqual(numbers.whole_numbers(self.installation), (list(whole), []))
                    self.assertEqual(sorted(self.installation.subscribers()), list(proxy))
                    ims = self.installation.sql("hss", "SELECT extension_number FROM imsu ORDER BY 1")
                    self.assertEqual(ims, [(number,) for number in whole if keys])
                    told = [] if fault == "no IMS server" else [number for number in NUMBERS if number not in whole]
                    self.assertEqual([call for call in self.installation.calls() if call.startswith("http DELETE")],
                                     [f"http DELETE /system/v2/extensions/updateHSS/{number}" for number in told])
                    # A number that stays is named in the log, with the reason.
                    self.assertEqual(len(FAILED_REMOVAL.findall(self.installation.log())) - logged, 1 if whole else 0)
                finally:
                    self.installation.set("hssdburl", ims_database)
                    self.installation.database_up("apps")
                    self.installation.database_up("hss")

                # The queued command runs again by itself.
                if way == "queue" and reply is None:
                    recorded = lambda: self.installation.sql("main", "SELECT errormesage FROM pbx.t_trelvoncommandslog")
                    wait_until(lambda: recorded() != [(None,)], "the command to be recorded")
                    self.assertEqual(recorded(), [("no error (ran again after the database was lost)",)])
                self.installation.run("extension delete 2001-2002 phone")
                self.assertEqual(numbers.whole_numbers(self.installation), ([], []))
                self.assertEqual(self.installation.subscribers(), {})
                self.assertEqual(self.installation.sql("hss", "SELECT extension_number FROM imsu"), [])

    def delete_during(self, fault, way, line):
        """The reply to the line, come in the way given, while the fault lasts; None when it is queued, once it waits."""
        if fault == "no IMS server":
            self.installation.set("hssdburl", NO_IMS_SERVER)
        elif fault == "apps down":
            self.installation.database_down("apps")
        elif fault == "IMS stops at rm 2001":
            self.installation.standin("kamctl", "hold rm 2001")
            process = self.installation.start(line, stdout=subprocess.PIPE)
            self.installation.held("kamctl")
            self.installation.database_down("hss")
            self.installation.standin("kamctl", "ok")
            self.installation.release("kamctl")
            return decode(process.communicate(timeout=PATIENCE)[0]).removesuffix("\n")
        if way == "tcp":
            if not hasattr(self, "client"):
                self.connect()
            return self.reply(line)
        if way == "queue":
            self.installation.sql(
                "main",
                "DELETE FROM pbx.t_trelvoncommandslog; INSERT INTO pbx.t_trelvoncommandslog (clicommand, executed,"
                f" recordsource) VALUES ('{self.installation.encipher(line)}', 'N', 'cmd')",
            )
            service = self.installation.start("cliservice")
            if fault == "no IMS server":
                recorded = lambda: self.installation.sql("main", "SELECT errormesage FROM pbx.t_trelvoncommandslog")
                wait_until(lambda: recorded() != [(None,)] or "the queued command waits" in self.installation.log(),
                           "the command to be recorded")
                service.kill()
                service.wait()
                return recorded()[0][0]
            wait_until(lambda: "the queued command waits" in self.installation.log(), "the command to wait")
            return None
        return self.installation.run(line)

    def test_each_database_stops_and_starts_again(self):
        self.installation.serve("ims")
        self.connect()
        self.reply("extension create 1001 volte")
        for database, line, while_down, afterwards in [
            ("main", "gwinbound delete G1", "^-Err delete gateway:G1\n$", "^Inbound Gateway G1 not exist\n$"),
            ("apps", "api update F1 apiname x", "^$", "^api updated with apiname: x $"),
            ("users", "user create bob", "^$", "bob"),
            ("hss", f"extension update 1001 kval {KEY} opcval {KEY} imsival 001010000000001", "^Failed to updateHSS", "^(?!Failed)."),
        ]:
            with self.subTest(database):
                self.installation.database_down(database)
                self.assertRegex(self.reply(line), while_down)
                self.installation.database_up(database)
                self.assertRegex(self.reply(line), afterwards)
        self.assertEqual(self.installation.sql("users", "SELECT username FROM m_user"), [("bob",)])
        self.assertEqual(self.installation.sql("hss", "SELECT extension_number FROM imsu"), [("1001",)])

    def test_the_switch_the_directory_and_a_silent_service(self):
        self.installation.serve("ims", status=None)
        self.connect()

        self.installation.standin("fs_cli", "down")
        self.assertEqual(self.reply("useragent create 2001"), "\n")
        self.installation.standin("fs_cli", "ok")
        self.assertIn("successfully", self.reply("useragent create 2001"))

        # Permissions would not hold root back.
        away = self.installation.directory.rename(self.installation.root / "away")
        self.assertEqual(self.reply("extension create 1001 volte"), "error-failed")
        self.assertEqual(self.numbers(), [])
        away.rename(self.installation.directory)
        self.reply("extension create 1001 volte")
        self.assertEqual(self.numbers(), ["1001"])

        self.reply("extension delete 1001 volte")
        self.assertEqual(self.numbers(), [])
        self.assertIn("Exception at doUPdateHSSConnectionAction(b) for sip_user: 1001", self.installation.log())

    def test_a_console_that_stops_answering_holds_a_number_no_longer_than_its_time_limit(self):
        self.connect()
        other = Client().log_in()
        self.addCleanup(other.socket.close)
        self.installation.standin("fs_cli", "hold global_getvar local_ip_v4")
        self.installation.calls()
        with ThreadPoolExecutor(1) as pool:
            creating = pool.submit(self.reply, "extension create 1020-1021 phone")
            console = self.installation.held("fs_cli")
            self.installation.standin("fs_cli", "ok")
            started = time.monotonic()
            deleted = decode(other.command(b"extension delete 1020 phone").removesuffix(b"\n" + PROMPT))
            waited = time.monotonic() - started
            created = creating.result(PATIENCE)

        self.assertEqual((created, deleted), ("1020 phone created\n1021 phone created\n", "1020 phone deleted\n"))
        self.assertLess(waited, 20)
        self.assertFalse(os.path.exists(f"/proc/{console}"), "the console client is left, or is not reaped")
        self.assertIn("ran out of time", self.installation.log())
        # Once the console had run out of time, the rest of the create's calls were not made: its reload is missing.
        self.assertEqual(self.installation.calls(), ['fs_cli -x "global_getvar local_ip_v4"', "fs_cli -x reloadxml"])
        self.installation.release("fs_cli")
        self.assertEqual(self.reply("extension create 1022 phone"), "1022 phone created\n")
        self.assertEqual(self.installation.calls(), ['fs_cli -x "global_getvar local_ip_v4"', "fs_cli -x reloadxml"])

    def test_a_delete_whose_proxy_subscribers_may_stay_leaves_their_numbers_whole(self):
        self.installation.set("voipgateway", "true")
        self.connect()
        self.reply("extension create 3010-3012 phone")
        made = self.installation.subscribers()
        self.assertEqual(sorted(made), ["3010", "3011", "3012"])
        # The first call runs out of time, and the others are not run in the same command.
        self.installation.standin("kamctl", "hold rm 3010")
        started = time.monotonic()
        self.assertEqual(self.reply("extension delete 3010-3012 phone"), "3010 error-failed3011 error-failed3012 error-failed")
        self.assertLess(time.monotonic() - started, 25)
        self.assertEqual(numbers.whole_numbers(self.installation), (["3010", "3011", "3012"], []))
        self.assertEqual(self.installation.subscribers(), made)
        self.assertIn('"kamctl" ran out of time', self.installation.log())

        self.installation.standin("kamctl", "ok")
        self.assertEqual(
            self.reply("extension delete 3010-3012 phone"), "3010 phone deleted\n3011 phone deleted\n3012 phone deleted\n"
        )
        self.assertEqual(numbers.whole_numbers(self.installation), ([], []))
        self.assertEqual(self.installation.subscribers(), {})

    def test_the_queue_records_no_error_only_for_a_delete_that_leaves_nothing(self):
        self.installation.serve("ims")
        self.installation.set("voipgateway", "true")
        self.installation.run("extension create 3020 phone")
        self.installation.run("extension create 3021 volte")
        self.installation.run(f"extension update 3021 kval {KEY} opcval {KEY} imsival 421")
        recorded = lambda: self.installation.sql("main", "SELECT errormesage FROM pbx.t_trelvoncommandslog ORDER BY id")
        queue = lambda line: self.installation.sql(
            "main",
            "INSERT INTO pbx.t_trelvoncommandslog (clicommand, executed, recordsource)"
            f" VALUES ('{self.installation.encipher(line)}', 'N', 'cmd')",
        )

        self.installation.standin("kamctl", "missing")
        queue("extension delete 3020 phone")
        self.installation.start("cliservice")
        wait_until(lambda: recorded() != [(None,)], "the first command to be recorded")
        [(failure,)] = recorded()
        self.assertRegex(failure, "^error-failed: 3020 stays whole, .*PATH holds no program")
        self.assertEqual(numbers.whole_numbers(self.installation), (["3020", "3021"], []))

        # A keyed volte deleted as a phone waits for the IMS database, and is recorded once nothing of it stays.
        self.installation.standin("kamctl", "ok")
        self.installation.database_down("hss")
        queue("extension delete 3021 phone")
        wait_until(lambda: "the queued command waits" in self.installation.log(), "the command to wait for hss")
        self.assertEqual(numbers.whole_numbers(self.installation), (["3020", "3021"], []))
        self.installation.database_up("hss")
        wait_until(lambda: len(recorded()) == 2 and recorded()[1] != (None,), "the second command to be recorded")
        self.assertEqual(recorded()[1], ("no error (ran again after the database was lost)",))
        self.assertEqual(numbers.whole_numbers(self.installation), (["3020"], []))
        self.assertEqual(self.installation.sql("hss", "SELECT extension_number FROM imsu"), [])
        self.assertEqual(sorted(self.installation.subscribers()), ["3020"])

    def test_eight_processes_create_the_same_range(self):
        creators = [self.installation.start("extension create 1000-1049 phone", stdout=subprocess.PIPE) for _ in range(8)]
        replies = "".join(decode(creator.communicate(timeout=4 * PATIENCE)[0]) for creator in creators)
        expected = [str(number) for number in range(1000, 1050)]

        self.assertEqual(replies.count("already in use"), 7 * len(expected))
        self.assertEqual(self.numbers(), expected)
        for database, column in [("main", "ext_number FROM pbx.didmapping"), ("apps", "username FROM voicemail_prefs")]:
            self.assertEqual([number for (number,) in self.installation.sql(database, f"SELECT {column} ORDER BY 1")], expected)
        files = sorted(self.installation.directory.iterdir())
        self.assertEqual([ElementTree.parse(file).find("user").get("id") for file in files], expected)

    def test_two_processes_create_rules_for_one_caller(self):
        # A share lock on the table holds a creator at its insert, after its overlap test: without a lock of their
        # own, both would pass the test.
        self.installation.sql("main", "BEGIN; LOCK TABLE pbx.clibasedrouting IN SHARE MODE")
        creators = [
            self.installation.start(line, stdout=subprocess.PIPE)
            for line in ["cbr create 5550100 2001", "cbr create 5550100 2002 09:00 10:00"]
        ]
        wait_until(lambda: self.installation.sql("main", WAITING) == [("2",)], "both creators at a lock")
        self.installation.sql("main", "COMMIT")
        replies = sorted(decode(creator.communicate(timeout=PATIENCE)[0]) for creator in creators)

        self.assertEqual([reply.split(" ", 2)[1] for reply in replies], ["Sucessfully", "can"], replies)
        self.assertEqual(self.installation.sql("main", "SELECT count(*) FROM pbx.clibasedrouting"), [("1",)])

    def test_two_numbers_given_one_did_at_once(self):
        # As above, a share lock on the table holds each writer at its write, after its look-up of the DID.
        for line in ["extension create 2000-2001 phone", "conference create 2002", "code create 2003 vmacs",
                     "autoattendant create 2004", "accesscode create 2005 authorizecall"]:
            self.installation.run(line)
        given = {
            "extension update 2000 did 5550100": ("2000", "\nupdate 2000 did 5550100\n"),
            "extension update 2001 did 5550100": ("2001", "\nupdate 2001 did 5550100\n"),
            "switchacd update 2001 did 5550100": ("2001", "\n2001 did number 5550100 updated\n"),
            "acd update 2001 did 5550100": ("2001", "\n2001 did number 5550100 updated\n"),
            "conference update 2002 did 5550100": ("2002", "\n2002 did number 5550100 updated\n"),
            "code update 2003 vmacs 5550100": ("2003", "\n2003 did number 5550100 updated\n"),
            "autoattendant update 2004 did 5550100": ("2004", "AutoAttendant: 2004 update did  :5550100\n\n"),
            "accesscode update 2005 did 5550100": ("2005", "Trunk accesscode 2005 did updated as: 5550100\n"),
        }
        first, *others = given
        for lines in [[first, other] for other in others]:
            with self.subTest(lines[1]):
                self.installation.sql("main", "UPDATE pbx.didmapping SET did_number = ''")
                self.installation.sql("main", "BEGIN; LOCK TABLE pbx.didmapping IN SHARE MODE")
                writers = [self.installation.start(line, stdout=subprocess.PIPE) for line in lines]
                wait_until(lambda: self.installation.sql("main", WAITING) == [("2",)], "both writers at a lock")
                self.installation.sql("main", "COMMIT")
                replies = [decode(writer.communicate(timeout=PATIENCE)[0]) for writer in writers]

                holders = self.installation.sql("main", "SELECT ext_number FROM pbx.didmapping WHERE did_number = '5550100'")
                self.assertEqual(len(holders), 1, replies)
                refusal = f"Did Number 5550100 Already Define with {holders[0][0]} extension.\n\n"
                expected = [given[line][1] if given[line][0] == holders[0][0] else refusal for line in lines]
                self.assertEqual(replies, expected)
