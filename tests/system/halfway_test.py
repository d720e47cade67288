"""Extension commands cut short by a kill, meeting another command on the same number halfway, or losing the main
database's connection halfway.

The halfway point is made certain: the proxy's stand-in holds the call that a number's change makes in its middle,
or a test connection holds the number's lock as a command would.
"""

import hashlib
import re
import subprocess
import threading
import time
import unittest
from contextlib import closing
from dataclasses import dataclass
from xml.etree import ElementTree

from harness import Installation, wait_until
from harness.failure import PATIENCE, decode
from harness.numbers import WAITING_FOR_A_NUMBER, hold, release

NUMBER_LOCK = "pg_advisory_xact_lock(hashtext('pbx.extensions'), hashtext('{}'))"

# Holds the first commit of a change to the table on the server, at a gate that the test holds, until the test has
# ended its connection or its session and opens the gate; then refuses it if asked. Not deferred, it holds the
# statement that makes the change. A sequence is not rolled back, so the same change made again does not wait again.
GATE = 4242
SLOW_COMMIT = f"""
    CREATE SEQUENCE slow_commits;
    CREATE FUNCTION pg_temp_slow_commit() RETURNS trigger LANGUAGE plpgsql AS $$
        BEGIN IF nextval('slow_commits') = 1 THEN PERFORM pg_advisory_xact_lock({GATE}); {{refusal}} END IF;
        RETURN NULL; END $$;
    CREATE CONSTRAINT TRIGGER slow_commit AFTER {{events}} ON {{table}}
        {{deferral}} FOR EACH ROW EXECUTE FUNCTION pg_temp_slow_commit()"""
AT_THE_COMMIT = f"""FROM pg_locks WHERE locktype = 'advisory' AND objsubid = 1 AND objid = {GATE} AND NOT granted
                    AND database = (SELECT oid FROM pg_database WHERE datname = current_database())"""

# Sets or resets how long the server lets a session of the database idle in a transaction, from its next session on.
IDLE_LIMIT = "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I {}', current_database()); END $$"

# What the sweeps take: numbers with a side, and the members of stored groups.
SWEPT = """UPDATE pbx.extensions SET side = 1, groupcode = '10';
           DELETE FROM pbx.m_groupmaster; INSERT INTO pbx.m_groupmaster (groupcode, groupname) VALUES ('10', 'Yard')"""
SWEEPS = [
    ("extension delete all", "Extension: All extensions having type phone,fax,dispatcher,siptrunk,emergencyphone,agent deleted\n"),
    ("membergroup delete 10", "Membergroup code -> 10 deleted successfully"),
    ("membergroup delete all", "Member Group : All members deleted successfully\n"),
]


# Options that change the main database and another store, each with two values and its reply.
UPDATE_OPTIONS = [
    ("pwd vm", ("Vm41", "Vm42"), "\n{n} :Update vm Password Sucessfully"),
    ("pwd sip", ("Sip41", "Sip42"), "\n{n} :Update sip Password Sucessfully"),
    ("accountcode", ("71", "72"), "accountcode: {v} updated successfully at extension: {n}\n"),
    ("context", ("yard", "dock"), "context: {v} updated successfully at extension: {n}\n"),
    ("collaboration", ("on", "off"), "Extension: {n} collaboration: {v}\n"),
]
# What such an option answers when it fails; "\n\n" for the others.
UPDATE_FAILURES = {"pwd vm": "failed :{n} Update Password\n", "pwd sip": "failed :{n} Update Password\n"}


class Halfway(unittest.TestCase):
    def setUp(self):
        self.installation = self.enterContext(Installation())
        self.installation.set("voipgateway", "true")

    def start(self, line):
        return self.installation.start(line, stdout=subprocess.PIPE)

    @staticmethod
    def reply(process):
        return decode(process.communicate(timeout=PATIENCE)[0])

    def waits_for_a_number(self, process, databases=("main",)):
        """Waits until the process waits for a number's lock, or a login's in another database, or has ended without
        waiting."""
        waiting = f"SELECT count(*) {WAITING_FOR_A_NUMBER}"
        wait_until(
            lambda: process.poll() is not None
            or any(self.installation.sql(database, waiting) != [("0",)] for database in databases),
            "a wait",
        )

    def between_a_read_and_its_write(self, first, held, later, meanwhile=lambda: None):
        """The replies of the first command, held at its statement after its read (a database and the statement's
        text), or at its call to a stand-in (the stand-in's name and a pattern of the call), and of the later ones, each
        started once the one before it has ended or waits for a lock; meanwhile() runs while the first is held."""
        kind, text = held
        at_a_call = kind in ("fs_cli", "kamctl")
        if at_a_call:
            self.installation.standin(kind, f"hold {text}")
        else:
            self.installation.hold_statement(*held)
        processes = [self.start(first)]
        if at_a_call:
            wait_until(lambda: processes[0].poll() is not None or self.installation.is_held(kind), first)
            # The later ones' calls are not held.
            self.installation.standin(kind, "ok")
        else:
            wait_until(lambda: processes[0].poll() is not None or self.installation.holds_statement(kind), first)
        meanwhile()
        waiting = "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = current_database()"

        def waiters():
            return sum(int(self.installation.sql(database, waiting)[0][0]) for database in ("main", "apps"))

        for line in later:
            processes.append(self.start(line))
            wait_until(lambda: processes[-1].poll() is not None or waiters() >= sum(p.poll() is None for p in processes[1:]),
                       line)
        if not at_a_call:
            self.installation.let_statement_go(kind)
        elif self.installation.is_held(kind):
            self.installation.release(kind)
        return [self.reply(process).rstrip("\n") for process in processes]

    def belongings(self, number):
        """What a phone owns, each as a count of its rows or files."""
        main = self.installation.sql(
            "main",
            f"""SELECT (SELECT count(*) FROM pbx.extensions WHERE extension = '{number}'),
                       (SELECT count(*) FROM pbx.didmapping WHERE ext_number = '{number}'),
                       (SELECT count(*) FROM pbx.extensions_services WHERE extension = '{number}')""",
        )[0]
        (mailboxes,) = self.installation.sql("apps", f"SELECT count(*) FROM voicemail_prefs WHERE username = '{number}'")[0]
        files = len(list(self.installation.directory.glob(f"{number}.xml*")))
        return {"row": main[0], "routing": main[1], "services": main[2], "mailbox": mailboxes, "file": str(files)}

    def assertWhole(self, number, services="1"):
        self.assertEqual(self.belongings(number), {"row": "1", "routing": "1", "services": services, "mailbox": "1", "file": "1"})

    def assertGone(self, number):
        self.assertEqual(set(self.belongings(number).values()), {"0"}, number)

    def column(self, number, name):
        """The value in the number's row; nothing when it has none."""
        rows = self.installation.sql("main", f"SELECT {name} FROM pbx.extensions WHERE extension = '{number}'")
        return rows[0][0] if rows else None

    def entry(self, number, name):
        """The value of the directory file's param or variable of that name."""
        user = ElementTree.parse(self.installation.directory / f"{number}.xml").find("user")
        found = [node.get("value") for node in user.iter() if node.tag in ("param", "variable") and node.get("name") == name]
        return found[0] if found else None

    def stores_of(self, option, number):
        """What the main database and the option's other store hold."""
        if option == "pwd vm":
            mailbox = self.installation.sql("apps", f"SELECT password FROM voicemail_prefs WHERE username = '{number}'")
            return self.column(number, "vm_password"), mailbox[0][0]
        if option == "pwd sip":
            proxy = self.installation.subscribers().get(number)
            return self.installation.decipher(self.column(number, "sip_password")), self.entry(number, "a1-hash"), proxy
        column, entry = {"accountcode": ("accountcode", "accountcode"), "context": ("callcontext", "user_context"),
                         "collaboration": ("collaboration", "verto-context")}[option]
        return self.column(number, column), self.entry(number, entry)

    def stores_for(self, option, number, value):
        """What stores_of() must give for the value."""
        if option == "pwd vm":
            return number + value, value
        if option == "pwd sip":
            domain = self.installation.get("pbxdomain", "callserver.manager.conf")
            return value, hashlib.md5(f"{number}:{domain}:{value}".encode()).hexdigest(), value
        if option == "collaboration":
            return ("t", "default") if value == "on" else ("f", None)
        return value, value

    def lose_the_commit(self, line, landed, database="main", table="pbx.extensions", events="INSERT OR DELETE",
                        down=False, refused=False, alone=False, meanwhile=lambda: None, afterwards=lambda process: None):
        """The reply to a command whose commit of a change to the table the server carries out (landed) or ends,
        while the program loses it; or, when refused, that the server refuses on a working connection. When alone,
        only the command's own connection is cut, at its commit, and meanwhile runs while it makes the change rather
        than at the commit. afterwards(process) runs once the commit has failed; when down, the database turns the
        program away from then on."""
        refusal = "RAISE EXCEPTION 'refused at the commit';" if refused else ""
        deferral = "NOT DEFERRABLE" if alone else "DEFERRABLE INITIALLY DEFERRED"
        self.installation.sql(database, SLOW_COMMIT.format(table=table, events=events, refusal=refusal, deferral=deferral))
        with closing(self.installation.connect(database)) as gate:
            gate.query(f"SELECT pg_advisory_lock({GATE})")
            process = self.start(line)

            def at_the_commit():
                return self.installation.sql(database, f"SELECT count(*) {AT_THE_COMMIT}") == [("1",)]

            wait_until(lambda: process.poll() is not None or at_the_commit(), "a commit")
            meanwhile()
            if alone:
                self.installation.break_at(database, "COMMIT", delivered=landed)
            elif down:
                self.installation.database_down(database)
            elif landed and not refused:
                self.installation.break_connections(database)
            if not landed and not refused and not alone:
                self.installation.sql(database, f"SELECT pg_terminate_backend(pid) {AT_THE_COMMIT}")
            gate.query(f"SELECT pg_advisory_unlock({GATE})")
        afterwards(process)
        reply = self.reply(process)
        self.installation.sql(
            database, f"DROP TRIGGER slow_commit ON {table}; DROP FUNCTION pg_temp_slow_commit(); DROP SEQUENCE slow_commits"
        )
        return reply

    def has(self, number):
        """What a number of any kind has: its row, its file and its proxy subscriber, by the calls since last asked."""
        (row,) = self.installation.sql("main", f"SELECT count(*) FROM pbx.extensions WHERE extension = '{number}'")[0]
        calls = [call.split() for call in self.installation.calls()]
        proxy = [words[1] for words in calls if words[0] == "kamctl" and words[2:3] == [number]]
        return row == "1", (self.installation.directory / f"{number}.xml").exists(), proxy[-1:] == ["add"]

    def agent_of(self, login):
        """Whether the login holds the agent role, the extension that its account and its switch agent name, and the
        queues of its tiers."""
        (roles, extension) = self.installation.sql(
            "users",
            f"""SELECT count(m_userrole.role), min(contactno) FROM m_user LEFT JOIN m_userrole ON m_user.id = m_userrole."user"
                WHERE username = '{login}'""",
        )[0]
        contacts = self.installation.sql("apps", f"SELECT contact FROM agents WHERE name = '{login}'")
        called = [re.search(r"/(\d+)(@|$)", contact or "") for (contact,) in contacts]
        tiers = self.installation.sql("apps", f"SELECT queue FROM tiers WHERE agent = '{login}' ORDER BY queue")
        return roles, ",".join(found[1] for found in called if found), extension, tiers

    def agent_queues(self, login, *extensions):
        """Takes the agent role away from the login, and binds each extension to a queue of its own."""
        self.installation.sql("users", "DELETE FROM m_userrole")
        self.installation.sql("apps", f"DELETE FROM agents WHERE name = '{login}'; DELETE FROM tiers WHERE agent = '{login}'")
        for queue, extension in enumerate(extensions, 1):
            self.installation.sql("main", f"UPDATE pbx.m_agentqueue SET agent = '{extension}' WHERE id = {queue}")


class KilledHalfway(Halfway):
    def kill_at(self, line, held_call):
        self.installation.standin("kamctl", f"hold {held_call}")
        process = self.start(line)
        self.installation.held("kamctl")
        process.kill()
        process.wait()
        self.installation.release("kamctl")
        self.installation.standin("kamctl", "ok")

    def test_the_same_create_again_makes_every_number_whole(self):
        self.kill_at("extension create 1000-1002 phone", "add 1001")
        # What a writer killed between writing a file and renaming it leaves.
        stray = self.installation.directory / "1001.xml.tmp4242-0"
        stray.write_text("<include>")

        reply = self.installation.run("extension create 1000-1002 phone")

        self.assertEqual(reply, "Number: 1000 type: phone already in use\n1001 phone created\n1002 phone created\n")
        for number in ("1000", "1001", "1002"):
            self.assertWhole(number)
        self.assertFalse(stray.exists())

    def test_the_same_agent_create_again_makes_it_whole(self):
        self.kill_at("extension create 1001 agent acd2", "add 1001")
        self.installation.calls()
        self.assertEqual(self.installation.run("extension create 1001 agent acd2"), "Sucess: extension 1001 type:agent created\n")
        self.assertEqual(self.installation.sql("main", "SELECT count(*) FROM pbx.didmapping WHERE ext_number = '1001'"), [("1",)])
        self.assertTrue(any(call.startswith("kamctl add 1001 ") for call in self.installation.calls()))

    def test_the_same_delete_again_removes_the_number_whole(self):
        self.installation.run("extension create 1001-1002 phone")
        self.kill_at("extension delete 1001-1002 phone", "rm 1001")

        self.assertEqual(self.installation.run("extension delete 1001-1002 phone"), "1001 phone deleted\n1002 phone deleted\n")
        self.assertGone("1001")
        self.assertGone("1002")

    def test_a_delete_removes_the_file_that_a_killed_create_left_without_its_row(self):
        self.kill_at("extension create 1001 phone", "add 1001")
        self.installation.sql("main", "DELETE FROM pbx.extensions")  # as if the kill had come before the insert
        self.assertTrue((self.installation.directory / "1001.xml").exists())

        self.assertEqual(self.installation.run("extension delete 1001 phone"), "1001 phone not exist\n")
        self.assertGone("1001")


    def test_the_same_sweep_again_removes_every_number_whole(self):
        for line, reply in SWEEPS:
            with self.subTest(line):
                self.installation.run("extension create 1001-1003 phone")
                self.installation.sql("main", SWEPT)
                self.kill_at(line, "rm 1002")

                self.assertEqual(self.installation.run(line), reply)
                for number in ("1001", "1002", "1003"):
                    self.assertGone(number)


class TwoAtOnce(Halfway):
    def test_a_create_and_a_delete_end_as_one_after_the_other(self):
        create, delete = "extension create 7100 phone", "extension delete 7100 phone"
        for before, first, held, second, replies, whole in [
            (delete, create, "add 7100", delete, ("7100 phone created\n\n", "7100 phone deleted\n\n"), False),
            (create, delete, "rm 7100", create, ("7100 phone deleted\n\n", "7100 phone created\n\n"), True),
        ]:
            with self.subTest(first):
                self.installation.run(before)
                self.installation.standin("kamctl", f"hold {held}")
                first_process = self.start(first)
                self.installation.held("kamctl")
                self.installation.standin("kamctl", "ok")
                second_process = self.start(second)
                self.waits_for_a_number(second_process)
                self.installation.release("kamctl")

                self.assertEqual((self.reply(first_process), self.reply(second_process)), replies)
                self.assertWhole("7100") if whole else self.assertGone("7100")

    def delete_halfway(self, deleting, number):
        """What a delete does before it commits, on the connection `deleting`."""
        deleting.query(f"BEGIN; SELECT {NUMBER_LOCK.format(number)}")
        deleting.query(f"DELETE FROM pbx.extensions WHERE extension = '{number}'")
        deleting.query(f"DELETE FROM pbx.extensions_services WHERE extension = '{number}'")
        (self.installation.directory / f"{number}.xml").unlink()

    def test_a_command_beside_a_delete_halfway_waits_and_finds_the_number_gone(self):
        for line, reply in [
            ("extension update 7200 dnd on", "failed :7200 dnd on\n"),
            ("extension update restore directory", " restored successfully\n\n"),
        ]:
            with self.subTest(line):
                self.installation.run("extension create 7200-7201 phone")
                with closing(self.installation.connect("main")) as deleting:
                    self.delete_halfway(deleting, "7200")
                    process = self.start(line)
                    self.waits_for_a_number(process)
                    deleting.query("COMMIT")
                self.assertEqual(self.reply(process), reply)
                self.assertEqual(self.belongings("7200")["services"], "0")
                self.assertEqual(self.belongings("7200")["file"], "0")
                self.assertEqual(self.belongings("7201")["file"], "1")
                self.installation.run("extension delete 7200-7201 phone")

    def test_a_command_that_cannot_wait_for_a_number_changes_nothing(self):
        self.installation.sql(
            "main", "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET lock_timeout = ''2s''', current_database()); END $$"
        )
        self.installation.run("extension create 7200 phone")
        with closing(self.installation.connect("main")) as deleting:
            self.delete_halfway(deleting, "7200")
            reply = self.installation.run("extension update 7200 dnd on")
            deleting.query("COMMIT")
        self.assertEqual(reply, "failed :7200 dnd on")
        self.assertEqual(self.belongings("7200")["services"], "0")
        self.assertIn("lock timeout", self.installation.log(last_command=True))

    def test_a_command_that_cannot_wait_for_a_number_changes_no_other_database(self):
        self.installation.sql(
            "main", "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET lock_timeout = ''2s''', current_database()); END $$"
        )
        self.installation.run("extension create 2330 agent acd2")
        self.installation.run("extension update 2330 acd login")
        self.installation.sql("apps", "INSERT INTO callcenter.operatormaster (operatorcode, extension, landingextension) VALUES ('o1', '2330', '500')")
        agent = "SELECT status, contact FROM agents WHERE name = '2330'"
        # Each answers as it does when a statement fails.
        for line, status, answer in [
            ("extension update 2330 acd login", "Logged Out", ""),
            ("extension update 2330 acd logout", "Available", ""),
            ("extension update 2330 opracd login", "Logged Out", "\n"),
        ]:
            with self.subTest(line):
                self.installation.sql("apps", f"UPDATE agents SET status = '{status}', contact = 'user/old' WHERE name = '2330'")
                self.installation.calls()
                hold(self.installation, "2330")
                reply = self.installation.run(line)
                release(self.installation)
                self.assertEqual(reply, answer)
                self.assertEqual(self.installation.sql("apps", agent), [(status, "user/old")])
                self.assertEqual(self.installation.calls(), [])
                self.assertIn("Could not wait for the lock of pbx.extensions 2330", self.installation.log(last_command=True))

    def test_a_sweep_halfway_leaves_alone_what_others_make_meanwhile(self):
        for line, reply in SWEEPS:
            with self.subTest(line):
                self.installation.run("extension create 7300-7301 phone")
                self.installation.sql("main", SWEPT)
                self.installation.standin("kamctl", "hold rm 7300")
                sweep = self.start(line)
                self.installation.held("kamctl")
                self.installation.standin("kamctl", "ok")
                # 7301 is made again, no longer swept, before the sweep comes to it; 7300 is made as soon as it is gone.
                self.installation.run("extension delete 7301 phone")
                self.assertEqual(self.installation.run("extension create 7301 phone"), "7301 phone created\n")
                create = self.start("extension create 7300 phone")
                self.waits_for_a_number(create)
                self.installation.release("kamctl")

                self.assertEqual((self.reply(sweep), self.reply(create)), (reply + "\n", "7300 phone created\n\n"))
                self.assertWhole("7300")
                self.assertWhole("7301")
                self.installation.run("extension delete 7300-7301 phone")

    def test_a_did_beside_a_delete_halfway_waits_and_finds_the_number_gone(self):
        for create, line, reply in [
            ("acd create 7400", "acd update 7400 did 555", "acd: 7400 not available"),
            ("conference create 7400", "conference update 7400 did 555", "conference: 7400 not available"),
        ]:
            with self.subTest(line):
                self.installation.run(create)
                self.installation.sql("main", "DELETE FROM pbx.didmapping WHERE ext_number = '7400'")
                with closing(self.installation.connect("main")) as deleting:
                    deleting.query(f"BEGIN; SELECT {NUMBER_LOCK.format('7400')}")
                    deleting.query("DELETE FROM pbx.extensions WHERE extension = '7400'")
                    process = self.start(line)
                    self.waits_for_a_number(process)
                    deleting.query("COMMIT")
                self.assertEqual(self.reply(process).strip(), reply)
                self.assertEqual(self.installation.sql("main", "SELECT count(*) FROM pbx.didmapping"), [("0",)])


USERS_ROLES = "SELECT count(*) FROM m_userrole JOIN m_role ON m_role.id = role WHERE shortcode = 'ROLE_USERS'"


class KindUnderTheLock(Halfway):
    """A command reads a number's kind only under the number's lock, and holds it until its transaction ends: commands
    queued at a number end as they would one after the other."""

    def setUp(self):
        self.installation = self.enterContext(Installation(private_network=True))
        self.installation.set("voipgateway", "true")

    def queue_at(self, number, *lines):
        """Starts the commands in turn behind a lock of the number that the test holds, each once the one before it
        waits, and lets them go."""
        hold(self.installation, number)
        processes = []
        for line in lines:
            processes.append(self.start(line))
            waiting = f"SELECT count(*) {WAITING_FOR_A_NUMBER}"
            wait_until(lambda: self.installation.sql("main", waiting) == [(str(len(processes)),)], line)
        return processes

    def test_deletes_of_a_kind_around_a_create_of_another_end_as_one_after_the_other(self):
        for create, created, kind in [
            ("extension create 2890 phone", "2890 phone created\n\n", "phone"),
            ("conference create 2890", "conference ->2890 define\n\n", "conference"),
            ("acd create 2890", "acd ->2890 define\n\n", "acd"),
        ]:
            with self.subTest(create):
                self.installation.run("code create 2890 vmacs")
                delete = "code delete 2890 vmacs"
                first, creating, last = self.queue_at("2890", delete, create, delete)
                release(self.installation)
                self.assertEqual(
                    [self.reply(process) for process in (first, creating, last)],
                    ["Type:vmacs code:2890 removed\n", created, "-Err Type:vmacs code:2890 removing\n"],
                )
                self.assertEqual(self.column("2890", "extension_type"), kind)
                if kind == "phone":
                    self.assertWhole("2890")
                    self.assertIn("2890", self.installation.subscribers())
                    self.installation.run("extension delete 2890 phone")
                else:
                    self.installation.run(f"{kind} delete 2890")
                self.assertIsNone(self.column("2890", "extension_type"))

    def test_what_a_login_holds_is_read_under_its_lock_to_the_write_that_stands_on_it(self):
        # The first is held at the write that its read of the account stands on, while the second comes.
        agent = ("1", "2911", "2911", [("agentqueue1",)])
        no_account = (("0", "0"), [("0",)])
        cases = [
            # held at,                      first,                              second,
            #     replies,                                                                   stores,     holding
            # An agent's extension is its switch agent's contact.
            ("UPDATE m_user SET contactno", "update alice extension 2912", "update alice roleagent add 2911",
             ("extension: 2912 updated successfully at user with login id: alice\n",
              "user:alice updated role agent sucessfully\n"), lambda test: test.agent_of("alice"), agent),
            ("INSERT INTO m_userrole",      "update alice role set role_users", "update alice role set role_users",
             ("role: ROLE_USERS updated successfully for user with login-id: alice\n",
              "user with login-id: alice and role: ROLE_USERS already exists\n"),
             lambda test: test.installation.sql("users", USERS_ROLES), [("1",)]),
            ("INSERT INTO m_user ",         "create bob",            "create bob",
             ("user created successfully with login id: bob\n", "login id: bob already exists for the user\n"),
             lambda test: test.installation.sql("apps", "SELECT count(*) FROM users.m_users WHERE loginid = 'bob'"),
             [("1",)]),
            # No role, and no agent of the switch, stays of an account that is gone.
            ("DELETE FROM m_user WHERE",    "delete alice", "update alice roleagent add 2911",
             ("user: alice deleted sucessfully\n", "user does not exists with login id: alice\n"),
             lambda test: (test.installation.sql("users", "SELECT count(*), count(DISTINCT role) FROM m_userrole")[0],
                           test.installation.sql("apps", "SELECT count(*) FROM agents")), no_account),
        ]  # fmt: skip
        self.installation.set("defaultuserpassword", "First@123")
        self.installation.run("user create alice")
        self.agent_queues("alice", "2911")
        for held, first, second, replies, stores, holding in cases:
            with self.subTest(first, second=second):
                self.installation.hold_statement("users", held)
                writing = self.start(f"user {first}")
                wait_until(lambda: self.installation.holds_statement("users") or writing.poll() is not None, held)
                coming = self.start(f"user {second}")
                self.waits_for_a_number(coming, databases=("users",))
                self.installation.let_statement_go("users")
                self.assertEqual((self.reply(writing), self.reply(coming)), tuple(reply + "\n" for reply in replies))
                self.assertEqual(stores(self), holding)

    def test_a_phone_delete_takes_the_subtype_that_the_number_has_once_its_turn_comes(self):
        self.installation.run("extension create 2001 phone")
        (delete,) = self.queue_at("2001", "extension delete 2001 phone")
        # As a command before it would leave it, that made the number again as a video phone.
        self.installation.sql("main", "UPDATE pbx.extensions SET extension_subtype = 'mcxvideo' WHERE extension = '2001'")
        release(self.installation)
        self.assertEqual(self.reply(delete), "2001 mcxvideo deleted\n\n")
        self.assertGone("2001")

    def test_a_delete_of_another_kind_lets_a_phone_made_behind_it_keep_its_file(self):
        delete, create = self.queue_at("2975", "pbxacd delete 2975", "extension create 2975 phone")
        # The phone's file is written and its proxy subscriber held while the delete, if it let the lock go after its
        # check, would go on.
        self.installation.standin("kamctl", "hold add 2975")
        self.installation.hold_statement("main", "RELEASE SAVEPOINT")
        release(self.installation)
        self.installation.held("kamctl")
        self.installation.let_statement_go("main")
        self.assertEqual(
            self.reply(delete), "Issue at pbxacd = 2975 delete. Check if pbxacd = 2975 exists or not\n\n"
        )
        self.installation.standin("kamctl", "ok")
        self.installation.release("kamctl")
        self.assertEqual(self.reply(create), "2975 phone created\n\n")
        self.assertWhole("2975")

    def test_a_delete_of_a_number_that_is_not_yet_there_leaves_alone_the_attendant_made_behind_it(self):
        delete, create = self.queue_at("2975", "autoattendant delete 2975", "autoattendant create 2975")
        self.installation.hold_statement("main", "RELEASE SAVEPOINT")
        release(self.installation)
        self.assertEqual(self.reply(create), "Auto Attendant => 2975 created\n\n")
        self.installation.let_statement_go("main")
        self.assertEqual(self.reply(delete), "Auto Attendant => 2975 not exist \n\n")
        self.assertEqual(self.installation.sql("main", "SELECT extension FROM pbx.autoattendent"), [("2975",)])
        self.assertEqual(
            self.installation.run("autoattendant update 2975 maxretry 3"),
            "autoattendant: 2975 maxretry: 3 updated successfully\n",
        )


class ReadsUnderTheLock(Halfway):
    """Every read that a write stands on (a member list, a group, the members of a queue) is made under the lock of what
    it reads, held to the write: a command that comes between the read and the write waits, and the two end as one
    after the other."""

    def setUp(self):
        self.installation = self.enterContext(Installation(private_network=True))
        self.installation.set("voipgateway", "true")

    def test_a_command_between_a_read_and_the_write_that_stands_on_it_waits(self):
        group_of = "SELECT extension, coalesce(groupcode, '') FROM pbx.extensions WHERE extension LIKE '297%' ORDER BY 1"
        for setup, first, held, later, replies, database, query, rows in [
            # A member list of a number that is not there yet, which another command makes meanwhile.
            ([], "groupconference update 2981 addmember 5", ("main", "UPDATE pbx.extensions SET data"),
             ["groupconference create 2981 member 7"],
             ["Issue at groupconference update for ext: 2981 check if extension exists as gconf or not",
              "groupconference : 2981 created successfully with members : 7"],
             "main", "SELECT data FROM pbx.extensions WHERE extension = '2981'", [("7",)]),
            # A group whose numbers are swept, which a number joins meanwhile.
            (["membergroup create 10 Yard", "extension create 2971-2972 phone", "extension update 2971 groupcode 10"],
             "membergroup delete 10", ("main", "DELETE FROM pbx.m_groupmaster"), ["extension update 2972 groupcode 10"],
             ["Membergroup code -> 10 deleted successfully", "Groupcode: 10 does not exists"],
             "main", group_of, [("2972", "")]),
            (["membergroup create 11 Dock", "extension create 2973-2974 phone", "extension update 2973 groupcode 11"],
             "membergroup delete all", ("main", "TRUNCATE"), ["extension update 2974 groupcode 11"],
             ["Member Group : All members deleted successfully", "Groupcode: 11 does not exists"],
             "main", group_of, [("2972", ""), ("2974", "")]),
            # A group made while every group is deleted, which a number joins then: it is made after the delete.
            (["membergroup create 11 Dock", "extension create 2975 phone"],
             "membergroup delete all", ("main", "TRUNCATE"),
             ["membergroup create 12 Annex", "extension update 2975 groupcode 12"],
             ["Member Group : All members deleted successfully", "Membergroup code -> 12 created successfully",
              "Groupcode: 12 does not exists"],
             "main", f"SELECT 'group', groupcode FROM pbx.m_groupmaster UNION ALL ({group_of})",
             [("group", "12"), ("2972", ""), ("2974", ""), ("2975", "")]),
            # The members of a queue: an agent that goes with its last queue, which another queue takes meanwhile.
            (["switchacd create 2800-2801", "switchacd update 2800 queue q1", "switchacd update 2801 queue q2",
              "switchacd update 2800 member add 2001"],
             "switchacd update 2800 member delete 2001", ("apps", "COMMIT"), ["switchacd update 2801 member add 2001"],
             ["Sucessfully delete member: 2001 in Acd: 2800", "Sucessfully add member: 2001 in Acd: 2801"],
             "apps", "SELECT name, queue FROM agents FULL JOIN tiers ON agent = name", [("2001", "q2")]),
            # The place of a queue's new member, after its last, which another member takes meanwhile.
            (["switchacd create 2802", "switchacd update 2802 queue q3", "switchacd update 2802 member add 2001"],
             "switchacd update 2802 member add 2002", ("apps", "INSERT INTO tiers"), ["switchacd update 2802 member add 2003"],
             ["Sucessfully add member: 2002 in Acd: 2802", "Sucessfully add member: 2003 in Acd: 2802"],
             "apps", "SELECT agent, position FROM tiers WHERE queue = 'q3' ORDER BY 2, 1",
             [("2001", "1"), ("2002", "2"), ("2003", "3")]),
            # An agent's tiers, written from its row, which its delete takes meanwhile.
            (["acd2agent create 1001 2001 Waiting Logged Out"],
             "acd2agent update 1001 add tiers sales 9 9", ("main", "INSERT INTO callcenter.tavrotiers"),
             ["acd2agent delete 1001"],
             ["acd2agent tier updated for loginid: 1001", "acd2agent with loginid: 1001 deleted"],
             "main", "SELECT (SELECT count(*) FROM callcenter.tavrotiers), (SELECT count(*) FROM callcenter.tiers)",
             [("0", "0")]),
        ]:
            with self.subTest(first, later=later):
                for line in setup:
                    self.installation.run(line)
                self.assertEqual(self.between_a_read_and_its_write(first, held, later), replies)
                self.assertEqual(self.installation.sql(database, query), rows)

    def test_a_sweep_stands_on_its_group_locks_only_while_they_are_known_held(self):
        """A group's delete holds the groups' locks on a connection that runs nothing while it sweeps. Where that
        session ends meanwhile, the sweep ends before its next number and the groups stay as the commands that came
        in the window left them; an idle limit of the server's does not end it; and a lock whose answer was lost is
        none, so nothing is swept."""
        members = "SELECT extension, coalesce(groupcode, '') FROM pbx.extensions WHERE extension LIKE '297%' ORDER BY 1"
        groups = "SELECT groupcode FROM pbx.m_groupmaster ORDER BY 1"
        the_first_member = ("main", "DELETE FROM pbx.extensions WHERE extension")
        self.installation.run("extension create 2971-2973 phone")
        for fault, first, later, replies, stored_members, stored_groups in [
            ("ended", "membergroup delete 10", ["extension update 2973 groupcode 10"],
             ["", "Groupcode: 10 updated successfully at extension: 2973"],
             [("2972", "10"), ("2973", "10")], [("10",), ("11",)]),
            ("ended", "membergroup delete all", ["membergroup create 12 Annex", "extension update 2973 groupcode 12"],
             ["", "Membergroup code -> 12 created successfully", "Groupcode: 12 updated successfully at extension: 2973"],
             [("2972", "10"), ("2973", "12")], [("10",), ("11",), ("12",)]),
            ("idle", "membergroup delete 10", ["extension update 2973 groupcode 10"],
             ["Membergroup code -> 10 deleted successfully", "Groupcode: 10 does not exists"],
             [("2973", "")], [("11",)]),
            ("idle", "membergroup delete all", ["membergroup create 12 Annex"],
             ["Member Group : All members deleted successfully", "Membergroup code -> 12 created successfully"],
             [("2973", "")], [("12",)]),
            ("answer lost", "membergroup delete 10", ["extension update 2973 groupcode 10"],
             ["", "Groupcode: 10 updated successfully at extension: 2973"],
             [("2971", "10"), ("2972", "10"), ("2973", "10")], [("10",), ("11",)]),
        ]:
            with self.subTest(first, fault=fault):
                self.installation.run("extension delete 2971-2973 phone")
                self.installation.run("extension create 2971-2973 phone")
                self.installation.sql("main", """DELETE FROM pbx.m_groupmaster;
                    INSERT INTO pbx.m_groupmaster (groupcode, groupname) VALUES ('10', 'Yard'), ('11', 'Dock');
                    UPDATE pbx.extensions SET groupcode = '10' WHERE extension IN ('2971', '2972')""")
                meanwhile = lambda: None
                if fault == "ended":
                    meanwhile = lambda: self.installation.sql("main", """SELECT pg_terminate_backend(pid, 5000)
                        FROM pg_locks WHERE locktype = 'advisory' AND granted AND classid = hashtext('pbx.m_groupmaster')::oid
                        AND database = (SELECT oid FROM pg_database WHERE datname = current_database())""")
                elif fault == "idle":
                    self.installation.sql("main", IDLE_LIMIT.format("SET idle_session_timeout = ''1s''"))
                    # Past the limit, with the connection that holds the locks idle.
                    meanwhile = lambda: time.sleep(2.5)
                else:
                    self.installation.break_at("main", "pg_advisory_lock", delivered=True)
                try:
                    self.assertEqual(self.between_a_read_and_its_write(first, the_first_member, later, meanwhile), replies)
                finally:
                    self.installation.sql("main", IDLE_LIMIT.format("RESET idle_session_timeout"))
                self.assertEqual(self.installation.sql("main", members), stored_members)
                self.assertEqual(self.installation.sql("main", groups), stored_groups)
                if not replies[0]:
                    self.assertIn("the lock of pbx.m_groupmaster", self.installation.log())

    def test_a_queue_member_whose_lock_is_lost_meanwhile_changes_after_the_other(self):
        """A queue's member changes in the switch's database under its lock, which is held on the connection to the
        main database: where that session ends before the commit, a change of the same member still waits for it."""
        for line in ["switchacd create 2800-2801", "switchacd update 2800 queue q1", "switchacd update 2801 queue q2",
                     "switchacd update 2800 member add 2001"]:
            self.installation.run(line)

        def end_the_members_lock():
            self.installation.sql("main", """SELECT pg_terminate_backend(pid, 5000) FROM pg_locks
                WHERE locktype = 'advisory' AND granted AND objsubid = 2 AND classid = hashtext('pbx.extensions')::oid
                AND objid = hashtext('2001')::oid AND database = (SELECT oid FROM pg_database WHERE datname = current_database())""")

        replies = self.between_a_read_and_its_write("switchacd update 2800 member delete 2001", ("apps", "COMMIT"),
                                                    ["switchacd update 2801 member add 2001"], end_the_members_lock)
        self.assertEqual(replies, ["Sucessfully delete member: 2001 in Acd: 2800", "Sucessfully add member: 2001 in Acd: 2801"])
        self.assertEqual(self.installation.sql("apps", "SELECT name, queue FROM agents FULL JOIN tiers ON agent = name"),
                         [("2001", "q2")])

    def test_work_whose_lock_is_lost_meanwhile_changes_nothing_in_another_database_after_a_later_command(self):
        """A login's lock is held on the users database and a uc account's on the main one, while the work that stands
        on it goes on in the switch's database: where the lock's session ends before that, a later command of the same
        login or account comes after the work there too, or the work ends as a lost connection ends it."""
        self.installation.set("defaultuserpassword", "First@123")
        login_lock = ("users", "m_user", "alice")
        copies = """SELECT (SELECT count(*) FROM m_user WHERE username = 'alice'), (SELECT min(emailid) FROM m_user)"""
        copy = "SELECT count(*), min(emailid) FROM users.m_users WHERE loginid = 'alice'"
        cases = [
            # The switch's agent, removed after the role's commit, which a later add gives again meanwhile.
            (["user update alice roleagent add 2001"], "user update alice roleagent delete 2001",
             ("apps", "SELECT 1 FROM agents WHERE name"), login_lock, ["user update alice roleagent add 2002"],
             ["Error at user role agent delete", "user:alice updated role agent sucessfully"],
             lambda: self.agent_of("alice"), ("1", "2002", "2002", [("agentqueue2",)])),
            # A copy of the account, changed after the account, which a later change changes again meanwhile.
            (["user update alice email old@yard.example"], "user update alice email a@yard.example",
             ("apps", "UPDATE users.m_users"), login_lock, ["user update alice email b@yard.example"],
             ["email: a@yard.example updated successfully at user with login id: alice",
              "email: b@yard.example updated successfully at user with login id: alice"],
             lambda: (self.installation.sql("users", copies), self.installation.sql("apps", copy),
                      self.installation.sql("main", copy)),
             ([("1", "b@yard.example")], [("1", "b@yard.example")], [("1", "b@yard.example")])),
            # The copies of a deleted account, which a create makes again meanwhile.
            ([], "user delete alice", ("apps", "DELETE FROM users.m_users"), login_lock, ["user create alice"],
             ["", "user created successfully with login id: alice"],
             lambda: (self.installation.sql("users", copies)[0][0], self.installation.sql("apps", copy)[0][0],
                      self.installation.sql("main", copy)[0][0]),
             ("1", "1", "1")),
            # The copy of a uc account's credentials in the account of its user, which a later change writes meanwhile.
            (["uc create 2991 x0 p0", "uc update 2991 assignuser alice"], "uc update 2991 xmppid x1",
             ("apps", "UPDATE users.m_users SET xmppid"), ("main", "pbx.extensions", "2991"), ["uc update 2991 xmppid x2"],
             ["uc: 2991 update xmppid successfully", "uc: 2991 update xmppid successfully"],
             lambda: [self.installation.sql(database, "SELECT xmppid FROM users.m_users WHERE loginid = 'alice'")
                      for database in ("apps", "main")],
             [[("x2",)], [("x2",)]]),
        ]
        for setup, first, held, (database, space, key), later, replies, stored, holding in cases:
            with self.subTest(first):
                self.installation.run("user create alice")
                self.agent_queues("alice", "2001", "2002")
                for line in setup:
                    self.installation.run(line)

                def end_the_lock():
                    self.installation.sql(database, f"""SELECT pg_terminate_backend(pid, 5000) FROM pg_locks
                        WHERE locktype = 'advisory' AND granted AND objsubid = 2 AND classid = hashtext('{space}')::oid
                        AND objid = hashtext('{key}')::oid
                        AND database = (SELECT oid FROM pg_database WHERE datname = current_database())""")

                self.assertEqual(self.between_a_read_and_its_write(first, held, later, end_the_lock), replies)
                self.assertEqual(stored(), holding)
                self.installation.run("user delete alice")


    def test_a_lock_lost_during_a_write_that_stood_on_it_is_a_lost_commit(self):
        """A login's lock is asked before a step of the switch's and before a copy's commit, which may take the
        console's 15 s or be on its way: where the lock's session ends then, a later command of the login runs whole
        before that write lands. Under the lock taken again the switch and the copies follow what the login holds,
        and both answers stand, as of one command after the other."""
        self.installation.set("defaultuserpassword", "First@123")
        switch = "SELECT name, wrap_up_time, (SELECT string_agg(queue, ',') FROM tiers WHERE agent = name) FROM agents"
        copy = "SELECT count(*), min(wrapuptime) FROM users.m_users WHERE loginid = 'alice'"
        login_lock = ("users", "m_user", "alice")
        cases = [
            # The agent removed after a later add has given the role again.
            (["user create alice", "user update alice roleagent add 2001"], "user update alice roleagent delete 2001",
             ("fs_cli", "agent del"), login_lock, "user update alice roleagent add 2001",
             ["user:alice  role agent deleted sucessfully", "user:alice updated role agent sucessfully"],
             lambda: self.installation.sql("apps", switch), [("alice", "10", "agentqueue1")]),
            # A setting told to the switch after a later one.
            (["user create alice", "user update alice roleagent add 2001"], "user update alice roleagent wraptime 20",
             ("fs_cli", "wrap_up_time"), login_lock, "user update alice roleagent wraptime 30",
             ["wraptime: 20 updated successfully at user: alice", "wraptime: 30 updated successfully at user: alice"],
             lambda: (self.installation.sql("apps", copy), self.installation.sql("apps", switch)),
             ([("1", "30")], [("alice", "30", "agentqueue1")])),
            # The copy of an account committed after a delete of the account.
            ([], "user create alice", ("apps", "COMMIT"), login_lock, "user delete alice",
             ["user created successfully with login id: alice", "user: alice deleted sucessfully"],
             lambda: [self.installation.sql(database, query)[0][0] for database, query in [
                 ("users", "SELECT count(*) FROM m_user WHERE username = 'alice'"), ("apps", copy), ("main", copy)]],
             ["0", "0", "0"]),
        ]
        for setup, first, (peer, text), (database, space, key), later, replies, stored, holding in cases:
            with self.subTest(first):
                self.agent_queues("alice", "2001", "2002")
                for line in setup:
                    self.installation.run(line)
                if peer == "fs_cli":
                    self.installation.standin("fs_cli", f"hold {text}")
                else:
                    self.installation.hold_statement(peer, text)
                process = self.start(first)
                if peer == "fs_cli":
                    self.installation.held("fs_cli")
                    # Only this call waits; the later command's go through.
                    self.installation.standin("fs_cli", "ok")
                else:
                    wait_until(lambda: process.poll() is not None or self.installation.holds_statement(peer), first)
                self.installation.sql(database, f"""SELECT pg_terminate_backend(pid, 5000) FROM pg_locks
                    WHERE locktype = 'advisory' AND granted AND objsubid = 2 AND classid = hashtext('{space}')::oid
                    AND objid = hashtext('{key}')::oid
                    AND database = (SELECT oid FROM pg_database WHERE datname = current_database())""")
                later_reply = self.installation.run(later)
                if peer == "fs_cli":
                    self.installation.release("fs_cli")
                else:
                    self.installation.let_statement_go(peer)
                self.assertEqual([self.reply(process).rstrip("\n"), later_reply.rstrip("\n")], replies)
                self.assertEqual(stored(), holding)
                self.installation.run("user delete alice")


class ChecksBeforeTheirWrites(Halfway):
    """A check that a write relies on (a key that no record holds, a time that no shift covers, a priority that no
    other server of the kind has, the tiers that an agent holds, an agent's name that no other owner holds) is made
    under the lock of what it reads: a second command that comes between the first's check and its write waits, and
    the two end as one after the other."""

    def setUp(self):
        self.installation = self.enterContext(Installation(private_network=True))

    def test_a_command_between_a_check_and_its_write_waits_and_meets_what_the_write_made(self):
        for setup, first, held, second, replies, database, query, rows in [
            # An overlap: the second shift would start in the first.
            ([], "agentshift create r10a interval 60 starttime 10:00:00", ("main", "INSERT INTO callcenter.m_shift"),
             "agentshift create r10b interval 60 starttime 10:30:00",
             ["agentshift: r10a created", "agentshift not created because starttime: 10:30:00 lies in between some"
              " other kindly check and choose other time"],
             "main", "SELECT shiftname FROM callcenter.m_shift WHERE shiftname LIKE 'r10%'", [("r10a",)]),
            (["agentshift create r11a interval 60 starttime 01:00:00",
              "agentshift create r11b interval 60 starttime 03:00:00"],
             "agentshift update r11a starttime 12:00:00", ("main", "UPDATE callcenter.m_shift"),
             "agentshift update r11b starttime 12:30:00",
             ["starttime: 12:00:00 updated for agentshift: r11a",
              "starttime:12:30:00 lies in between some other agentShift kindly check and choose other time"],
             "main", "SELECT shiftname, fromtime FROM callcenter.m_shift WHERE shiftname LIKE 'r11%' ORDER BY 1",
             [("r11a", "12:00:00"), ("r11b", "03:00:00")]),
            # A free priority among the servers of a kind.
            (["resourceserver create recording R10RA 10.0.0.1 5", "resourceserver create recording R10RB 10.0.0.2 5"],
             "resourceserver update R10RA priority 77", ("main", "UPDATE pbx.m_resourceservers"),
             "resourceserver update R10RB priority 77",
             ["priority= 77 update success at resource code R10RA",
              "priority= 77 already assigned to resource code R10RA"],
             "main", "SELECT resourcetypecode, coalesce(priority::text, '') FROM pbx.m_resourceservers"
                     " WHERE resourcetypecode LIKE 'R10R%' ORDER BY 1", [("R10RA", "77"), ("R10RB", "")]),
            # The tiers that an agent holds, which each add replaces.
            (["acd2agent create r10ag 2001 Waiting Logged Out"],
             "acd2agent update r10ag add tiers r10sales 1 1", ("main", "INSERT INTO callcenter.tavrotiers"),
             "acd2agent update r10ag add tiers r10sales 2 2",
             ["acd2agent tier updated for loginid: r10ag", "acd2agent tier updated for loginid: r10ag"],
             "main", "SELECT (SELECT count(*) || ' at ' || string_agg(DISTINCT level::text, ',')"
                     " FROM callcenter.tavrotiers WHERE acd = 'r10sales'),"
                     " (SELECT string_agg(level::text, ',') FROM callcenter.tiers WHERE agent = 'r10ag')",
             [("6 at 2", "2")]),
            # The owner of an agent's name, which logins, numbers and useragents share: a login's add that has found
            # the name free, and a number's first ACD login that has found it no login's, make it theirs before the
            # other looks; the other finds it taken, and no agent has two owners.
            (["user create r10login"], "user update r10login roleagent add 2001",
             ("apps", "INSERT INTO users.m_loginagents"), "useragent create r10login",
             ["user:r10login updated role agent sucessfully", "agent: r10login already exists"],
             "apps", "SELECT name, contact FROM agents WHERE name = 'r10login'",
             [("r10login", "[call_timeout=30]user/2001")]),
            (["extension create 2986 phone", "user create 2986"], "extension update 2986 acd login",
             ("apps", "INSERT INTO agents"), "user update 2986 roleagent add 2001",
             ["Sucessfully loging Extension: 2986", "agent: 2986 already exists"],
             "apps", "SELECT name, contact, (SELECT count(*) FROM users.m_loginagents WHERE loginid = name)"
                     " FROM agents WHERE name = '2986'",
             [("2986", "[call_timeout=30]user/2986", "0")]),
            # A useragent's change or delete, held at its step at the switch, and a member's delete, held at its look
            # for the tier, after each has found the agent no login's: a delete that frees the name and a login's add
            # that takes it wait, so that the step lands on the agent that the check found.
            (["useragent create r20ua", "user create r20ua"], "useragent update r20ua wraptime 97",
             ("fs_cli", "wrap_up_time 'r20ua' '97'"), ["useragent delete r20ua", "user update r20ua roleagent add 2001"],
             ["wraptime: 97 update successfully for agent: r20ua", "agent: r20ua deleted successfully",
              "user:r20ua updated role agent sucessfully"],
             "apps", "SELECT name, wrap_up_time = 97 FROM agents WHERE name = 'r20ua'", [("r20ua", "f")]),
            (["useragent create r21ua", "user create r21ua"], "useragent delete r21ua", ("fs_cli", "agent del"),
             ["useragent delete r21ua", "user update r21ua roleagent add 2001"],
             ["agent: r21ua deleted successfully", "agent: r21ua does not exists",
              "user:r21ua updated role agent sucessfully"],
             "apps", "SELECT name, contact FROM agents WHERE name = 'r21ua'",
             [("r21ua", "[call_timeout=30]user/2001")]),
            # The member's agent made before the record of owners was kept, which `useragent delete` removes.
            (["switchacd create 7022", "switchacd update 7022 queue q22", "switchacd update 7022 member add 2222",
              "user create 2222", ("main", "INSERT INTO pbx.m_agentqueue (id, agentqueue, agent) VALUES (9022, 'q22', '2001')"),
              ("apps", "DELETE FROM callcenter.m_agentowners WHERE name = '2222'")],
             "switchacd update 7022 member delete 2222", ("apps", "SELECT 1 FROM tiers WHERE queue"),
             ["useragent delete 2222", "user update 2222 roleagent add 2001"],
             ["Sucessfully delete member: 2222 in Acd: 7022", "agent: 2222 does not exists",
              "user:2222 updated role agent sucessfully"],
             "apps", "SELECT name, (SELECT string_agg(queue, ',') FROM tiers WHERE agent = name) FROM agents"
                     " WHERE name = '2222'", [("2222", "q22")]),
            # A key that the table's primary key also keeps: the second answers as it would alone.
            ([], "designation create D10 Clerk", ("main", "INSERT INTO billing.m_designation"),
             "designation create D10 Porter",
             ["designation: Clerk created successfully at code: D10", "designation code: D10 already exists"],
             "main", "SELECT description FROM billing.m_designation WHERE code = 'D10'", [("Clerk",)]),
            # A key that no index keeps: codes that differ only in case.
            ([], "rateannounce create R10Rate first.wav", ("main", "INSERT INTO pbx.m_rateannouncement"),
             "rateannounce create r10rate second.wav",
             ["RateAnnounce: R10Rate created successfully", "RateAnnounce: r10rate already exists"],
             "main", "SELECT caption FROM pbx.m_rateannouncement WHERE lower(caption) = 'r10rate'", [("R10Rate",)]),
            # Keys that the check reads as one: a lower case as the server makes it, and a number.
            ([], "rateannounce create R10Écho first.wav", ("main", "INSERT INTO pbx.m_rateannouncement"),
             "rateannounce create r10écho second.wav",
             ["RateAnnounce: R10Écho created successfully", "RateAnnounce: r10écho already exists"],
             "main", "SELECT caption FROM pbx.m_rateannouncement WHERE caption ILIKE 'r10_cho'", [("R10Écho",)]),
            ([], "node create 71 10.0.7.1 yard", ("main", "INSERT INTO pbx.m_nodeconfiguration"),
             "node create 071 10.0.7.2 dock",
             ["node with nodeip :10.0.7.1 having nodeid :71 defined",
              "node record for nodeid : 071 or for nodeip : 10.0.7.2 already exists"],
             "main", "SELECT nodeid, nodeip FROM pbx.m_nodeconfiguration WHERE nodeid = 71", [("71", "10.0.7.1")]),
            (["gateway create G10 sip Carrier 2-9 sip@192.0.2.5 30 60 ++ -- north"],
             "gwcustomdata create 72 G10 app set data x=1", ("main", "INSERT INTO pbx.m_customgatewayparam"),
             "gwcustomdata create +072 G10 app set data x=2",
             ["gwcustomdata created successfully with  id -> 72", "id -> +072 already exists as gwcustomdata"],
             "main", "SELECT commandid, data FROM pbx.m_customgatewayparam WHERE commandid = 72", [("72", "x=1")]),
            # A department that a contact makes on the side, beside a department's create or another contact's.
            (["company create C10 Acme"], "department create Sales10 C10 Sales",
             ("main", "INSERT INTO billing.m_department"),
             'companydirectory create "7010" "Ann" "a" "b" "Sales10" "F" "3" "e" "1" "2" "3"',
             ["department name: Sales created successfully with department code: Sales10",
              "company directory with contact no. : 7010 created"],
             "main", "SELECT d.code, d.companycode, v.department FROM billing.m_department d, pbx.m_vipmaster v"
                     " WHERE lower(d.code) = 'sales10' AND v.officeext = '7010'", [("Sales10", "C10", "Sales10")]),
            ([], 'companydirectory create "7011" "Bo" "a" "b" "Team10" "F" "3" "e" "1" "2" "3"',
             ("main", "INSERT INTO billing.m_department"),
             'companydirectory create "7012" "Cy" "a" "b" "TEAM10" "F" "3" "e" "1" "2" "3"',
             ["company directory with contact no. : 7011 created", "company directory with contact no. : 7012 created"],
             "main", "SELECT d.code, v.department FROM billing.m_department d JOIN pbx.m_vipmaster v"
                     " ON v.officeext IN ('7011', '7012') WHERE lower(d.code) = 'team10' ORDER BY v.officeext",
             [("Team10", "Team10"), ("Team10", "Team10")]),
            # A create that replaces the record of its key: the second replaces the first's, and one record stays.
            (["extension create 2010 phone"], "dss create 2010 3 blf c1 1 x1", ("main", "INSERT INTO pbx.m_extensiondss"),
             "dss create 2010 03 blf c2 1 x2",
             ["Dss created for extension = 2010 with DssKey = 3", "Dss created for extension = 2010 with DssKey = 03"],
             "main", "SELECT key, param1 FROM pbx.m_extensiondss WHERE extension = '2010'", [("3", "c2")]),
            ([], "channelmatrix create 71 72 1 1 1 1 1", ("main", "INSERT INTO pbx.m_channelmatrix"),
             "channelmatrix create 071 +72 2 2 2 2 2",
             ["Channel matrix with from-number: 71 and to-number: 72 created successfully",
              "Channel matrix with from-number: 071 and to-number: +72 created successfully"],
             "main", "SELECT fromnumber, tonumber, c1 FROM pbx.m_channelmatrix", [("71", "72", "2")]),
            ([], "phonebook create 2011 ops Ann", ("main", "INSERT INTO uc.m_ownphonebook"),
             "phonebook create 02011 ops Bo", ["phonebook created successfully", "phonebook created successfully"],
             "main", "SELECT extension, firstname FROM uc.m_ownphonebook WHERE createdby = 'ops'", [("2011", "Bo")]),
            ([], "ocdss update OP10 2012 g1 {a}", ("main", "INSERT INTO pbx.m_ocoperatordsssetting"),
             "ocdss update OP10 2013 g2 {b}",
             ["ocdss update successfully for: OP10", "ocdss update successfully for: OP10"],
             "main", "SELECT operatorextension, acdgroup FROM pbx.m_ocoperatordsssetting WHERE operatorcode = 'OP10'",
             [("2013", "g2")]),
            # One primary node.
            (["node create 101 10.0.1.1 yard", "node create 102 10.0.1.2 dock"],
             "node update 101 isprimary on", ("main", "UPDATE pbx.m_nodeconfiguration"),
             "node update 102 isprimary on",
             ["isprimary updated as :on for nodeid :101", "nodeid :101 already set to primary"],
             "main", "SELECT nodeid FROM pbx.m_nodeconfiguration WHERE isprimary", [("101",)]),
        ]:  # fmt: skip
            with self.subTest(first, second=second):
                for line in setup:
                    if isinstance(line, tuple):
                        self.installation.sql(*line)
                    else:
                        self.installation.run(line)
                later = [second] if isinstance(second, str) else second
                self.assertEqual(self.between_a_read_and_its_write(first, held, later), replies)
                self.assertEqual(self.installation.sql(database, query), rows)


class LostCommitOfADelete(Halfway):
    """The proxy holds a delete's call past the time that the server lets a transaction idle, so that the server ends
    the connection and the number's commit is lost once its file, mailbox and proxy subscriber are gone."""

    def setUp(self):
        self.installation = self.enterContext(Installation(hss=True, private_network=True))
        self.installation.set("voipgateway", "true")
        self.installation.sql("main", IDLE_LIMIT.format("SET idle_in_transaction_session_timeout = ''1s''"))

    def reply_past_the_time_out(self, line, held_call, meanwhile=lambda: None):
        self.installation.standin("kamctl", f"hold {held_call}")
        process = self.start(line)
        self.installation.held("kamctl")
        idle = "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND state LIKE 'idle in%'"
        wait_until(lambda: self.installation.sql("main", idle) == [("0",)], "the server to end the idle session")
        meanwhile()
        self.installation.standin("kamctl", "ok")
        self.installation.release("kamctl")
        return self.reply(process)

    def test_a_delete_whose_commit_is_lost_is_finished_on_a_new_connection(self):
        self.installation.run("extension create 2401-2403 phone")
        self.installation.run("extension create 2404 agent acd2")
        self.installation.sql("main", "INSERT INTO pbx.m_agentqueue (id, agentqueue, agent) VALUES (9001, 'q1', '2404')")
        for line, held, reply in [
            # The second number of the range goes on on the new connection.
            ("extension delete 2401-2402 phone", "rm 2401", "2401 phone deleted\n2402 phone deleted\n"),
            ("extension delete 2404 agent", "rm 2404", "Sucess: extension 2404 type:agent deleted\n"),
        ]:
            with self.subTest(line):
                self.assertEqual(self.reply_past_the_time_out(line, held), reply + "\n")
                self.assertIn(f"The change of {held[3:]} lost its commit", self.installation.log(last_command=True))
        for number in ("2401", "2402", "2404"):
            self.assertGone(number)
        self.assertWhole("2403")
        self.assertEqual(self.installation.sql("main", "SELECT agent FROM pbx.m_agentqueue WHERE id = 9001"), [("",)])

    def test_a_sweep_whose_commit_is_lost_finishes_every_number(self):
        for line, reply in SWEEPS:
            with self.subTest(line):
                self.installation.run("extension create 1001-1002 phone")
                self.installation.sql("main", SWEPT)

                self.assertEqual(self.reply_past_the_time_out(line, "rm 1001"), reply + "\n")
                self.assertGone("1001")
                self.assertGone("1002")
                groups = self.installation.sql("main", "SELECT count(*) FROM pbx.m_groupmaster")
                self.assertEqual(groups, [("0",) if line.startswith("membergroup") else ("1",)])

    def test_every_lost_commit_of_a_command_is_finished_on_a_new_connection(self):
        # Each number's call outlasts the time that the server lets a transaction idle, so each commit is lost.
        self.installation.standin("kamctl", "slow 1.5 rm")
        ranged = ("extension delete 1001-1003 phone", "1001 phone deleted\n1002 phone deleted\n1003 phone deleted\n")
        for line, reply in [ranged, *SWEEPS]:
            with self.subTest(line):
                self.installation.run("extension create 1001-1003 phone")
                self.installation.sql("main", SWEPT)

                self.assertEqual(self.installation.run(line), reply)
                self.assertEqual(self.installation.log(last_command=True).count("lost its commit"), 3)
                for number in ("1001", "1002", "1003"):
                    self.assertGone(number)

    def test_a_delete_finished_after_its_lost_commit_removes_again_what_a_command_made_meanwhile(self):
        self.installation.serve("ims")
        keys = "kval 00112233445566778899aabbccddeeff opcval 00112233445566778899aabbccddeeff imsival 001010000000001"
        subscriber = "SELECT count(*) FROM imsu WHERE extension_number = '2580'"
        for meanwhile in [
            "extension create 2580 volte",
            "extension update 2580 restore directory",
            "extension update 2580 collaboration on",
            f"extension update 2580 {keys}",
        ]:
            with self.subTest(meanwhile):
                self.installation.run("extension create 2580 volte")
                self.installation.calls()

                reply = self.reply_past_the_time_out(
                    "extension delete 2580 volte", "rm 2580", lambda: self.installation.run(meanwhile)
                )

                self.assertEqual(reply, "2580 volte deleted\n\n")
                self.assertGone("2580")
                self.assertEqual(self.installation.sql("hss", subscriber), [("0",)])
                proxy = [call for call in self.installation.calls() if call.startswith("kamctl")]
                self.assertEqual(proxy[-1], "kamctl rm 2580")

        # A number of another kind made meanwhile keeps what it has.
        self.installation.run("extension create 2580 volte")
        self.installation.calls()

        def made_again_as_an_agent():
            self.installation.standin("kamctl", "ok")
            self.installation.sql("main", "DELETE FROM pbx.extensions WHERE extension = '2580'")
            self.installation.run("extension create 2580 agent acd2")

        reply = self.reply_past_the_time_out("extension delete 2580 volte", "rm 2580", made_again_as_an_agent)
        self.assertEqual(reply, "2580 volte deleted\n\n")
        self.assertEqual(self.installation.sql("main", "SELECT extension_type FROM pbx.extensions WHERE extension = '2580'"),
                         [("agent",)])
        self.assertTrue((self.installation.directory / "2580.xml").exists())
        proxy = [call for call in self.installation.calls() if call.startswith("kamctl")]
        self.assertTrue(proxy[-1].startswith("kamctl add 2580 "), proxy)

    def test_a_number_made_while_a_delete_removes_what_it_had_without_a_row_keeps_all_that_it_has(self):
        # What a create that could not know whether its commit landed leaves: all but the rows.
        self.installation.run("extension create 2930 phone")
        self.installation.sql("main", "DELETE FROM pbx.extensions WHERE extension = '2930'")

        reply = self.reply_past_the_time_out(
            "extension delete 2930 phone", "rm 2930", lambda: self.installation.run("extension create 2930 phone")
        )

        self.assertEqual(reply, "2930 phone not exist\n\n")
        self.assertWhole("2930")
        self.assertIn("2930", self.installation.subscribers())

    def test_a_number_made_of_another_kind_while_a_delete_removes_what_it_had_without_a_row_gets_only_its_own(self):
        # A kind without a file, and one whose file is not made from its row, get back neither file nor mailbox.
        for number, made, kind in [
            ("2991", "acd create 2991", "acd"),
            ("2992", "extension create 2992 remoteuser sip@192.0.2.1", "remoteuser"),
        ]:
            with self.subTest(made):
                self.installation.run(f"extension create {number} phone")
                self.installation.sql("main", f"DELETE FROM pbx.extensions WHERE extension = '{number}'")

                reply = self.reply_past_the_time_out(
                    f"extension delete {number} phone", f"rm {number}", lambda: self.installation.run(made)
                )

                self.assertEqual(reply, f"{number} phone not exist\n\n")
                self.assertEqual(self.column(number, "extension_type"), kind)
                belongings = self.belongings(number)
                self.assertEqual((belongings["file"], belongings["mailbox"]), ("0", "0"))
                self.assertNotIn(number, self.installation.subscribers())

    def test_a_delete_that_cannot_reach_the_database_again_fails_and_the_same_delete_finishes_it(self):
        self.installation.run("extension create 2401 phone")

        reply = self.reply_past_the_time_out(
            "extension delete 2401 phone", "rm 2401", lambda: self.installation.database_down("main")
        )
        self.installation.database_up("main")

        self.assertEqual(reply, "2401 error-failed\n\n")
        self.assertIn("What the lost connection left of 2401 cannot be known", self.installation.log())
        self.assertEqual(self.installation.run("extension delete 2401 phone"), "2401 phone deleted\n")
        self.assertGone("2401")


class LostCommit(Halfway):
    """A commit that fails with its connection: the server may have committed it, and only its answer was lost."""

    def setUp(self):
        self.installation = self.enterContext(Installation(hss=True, private_network=True))
        self.installation.set("voipgateway", "true")

    def test_a_new_number_whose_commit_is_lost_is_whole_or_absent_as_answered(self):
        for line, made, not_made, proxy, removal in [
            ("extension create 2401 volte", "2401 volte created\n", "error-failed", True, "extension delete 2401 volte"),
            ("extension create 2402 agent acd2", "Sucess: extension 2402 type:agent created\n",
             "error-failed to create agent", True, "extension delete 2402 agent"),
            ("pbxacd create 2403", "pbxacd = 2403 created\n", "Issue at creating pbxacd for : 2403\n", False,
             "pbxacd delete 2403"),
        ]:
            number = line.split()[2]
            for landed in (True, False):
                with self.subTest(line, landed=landed):
                    self.installation.run(removal)
                    self.installation.calls()
                    reply = self.lose_the_commit(line, landed)
                    self.assertEqual(reply, (made if landed else not_made) + "\n")
                    self.assertEqual(self.has(number), (True, True, proxy) if landed else (False, False, False))
                    if line.endswith("volte"):
                        # Its mailbox and service code as well.
                        self.assertWhole(number) if landed else self.assertGone(number)

    def test_a_new_number_whose_commit_cannot_be_known_keeps_the_rest_and_the_same_create_finishes_it(self):
        for line, made, not_made, in_use, proxy in [
            ("extension create 2401 volte", "2401 volte created\n", "error-failed",
             "Number: 2401 type: phone already in use\n", True),
            ("extension create 2402 agent acd2", "Sucess: extension 2402 type:agent created\n",
             "error-failed to create agent", "extension 2402 already define as agent\n", True),
            ("extension create 2406 remoteuser sip@10.0.0.1 qlv 10.0.0.2",
             "Sucess: extension 2406 type:remoteuser at sip@10.0.0.1 created\n", "error-failed to create remoteuser\n",
             "extension 2406 already define as remoteuser\n", False),
            ("pbxacd create 2403", "pbxacd = 2403 created\n", "Issue at creating pbxacd for : 2403\n",
             "Ext: 2403 Type: pbxacd already in use\n", False),
        ]:
            number = line.split()[2]
            for landed in (True, False):
                with self.subTest(line, landed=landed):
                    self.installation.sql("main", f"DELETE FROM pbx.extensions WHERE extension = '{number}'")
                    self.installation.sql("apps", f"DELETE FROM voicemail_prefs WHERE username = '{number}'")
                    (self.installation.directory / f"{number}.xml").unlink(missing_ok=True)
                    self.installation.calls()
                    reply = self.lose_the_commit(line, landed, down=True)
                    self.installation.database_up("main")

                    self.assertEqual(reply, not_made + "\n")
                    # All that is outside the main database stays, as a kill just before the commit leaves it.
                    self.assertEqual(self.has(number), (landed, True, proxy))
                    if line.endswith("volte"):
                        self.assertEqual(self.belongings(number)["mailbox"], "1")
                    self.assertIn(f"Whether {number} was made cannot be known", self.installation.log())
                    self.assertEqual(self.installation.run(line), in_use if landed else made)
                    self.assertEqual(self.has(number)[:2], (True, True))
                    if line.endswith("volte"):
                        self.assertWhole(number)

    def test_a_delete_removes_what_a_create_that_cannot_know_left_without_a_row(self):
        # What a create that cannot know whether its commit landed leaves, as a kill before the commit does.
        for line, failed, removal, absent, mailbox in [
            ("extension create 2920 agent acd2", "error-failed to create agent\n", "extension delete 2920 agent",
             "Fail: extension 2920 type:agent not exist\n", "0"),
            ("extension create 2921 phone", "error-failed\n", "extension delete 2921 phone", "2921 phone not exist\n", "1"),
        ]:
            number = line.split()[2]
            with self.subTest(line):
                self.assertEqual(self.lose_the_commit(line, False, down=True), failed)
                self.installation.database_up("main")
                self.assertEqual(self.has(number)[:2], (False, True))
                self.assertIn(number, self.installation.subscribers())
                self.assertEqual(self.belongings(number)["mailbox"], mailbox)

                self.assertEqual(self.installation.run(removal), absent)
                self.assertEqual(self.has(number)[:2], (False, False))
                self.assertNotIn(number, self.installation.subscribers())
                self.assertEqual(self.belongings(number)["mailbox"], "0")

        # A number of another kind keeps what it has.
        self.installation.run("extension create 2920 phone")
        self.assertEqual(self.installation.run("extension delete 2920 agent"), "Fail: extension 2920 type:agent not exist\n")
        self.assertWhole("2920")
        self.assertIn("2920", self.installation.subscribers())

    def test_a_new_phone_whose_mailbox_was_stored_with_its_answer_lost_takes_it_back(self):
        self.installation.break_at("apps", "INSERT INTO voicemail_prefs", delivered=True)

        self.assertEqual(self.installation.run("extension create 2922 phone"), "error-failed")
        self.assertGone("2922")
        self.assertNotIn("2922", self.installation.subscribers())

    def test_a_delete_whose_commit_is_lost_finishes(self):
        for landed in (True, False):
            with self.subTest(landed=landed):
                self.installation.run("pbxacd create 2404")
                self.assertEqual(self.lose_the_commit("pbxacd delete 2404", landed), "pbxacd = 2404 deleted\n\n")
                self.assertEqual(self.has("2404"), (False, False, False))
                routing = "SELECT count(*) FROM pbx.didmapping WHERE ext_number = '2404'"
                self.assertEqual(self.installation.sql("main", routing), [("0",)])

    def test_a_delete_whose_commit_is_lost_removes_again_the_file_written_meanwhile(self):
        self.installation.run("pbxacd create 2404")
        file = self.installation.directory / "2404.xml"
        content = file.read_bytes()
        locker = self.installation.connect("main")
        self.addCleanup(locker.close)

        def write_the_file_again():
            # First in the number's queue, as a command that came meanwhile.
            locker.query(f"SELECT {NUMBER_LOCK.format('2404')}".replace("xact_", ""))
            file.write_bytes(content)
            locker.query("SELECT pg_advisory_unlock_all()")

        writer = threading.Thread(target=write_the_file_again)

        def queue_behind_the_commit():
            writer.start()
            wait_until(lambda: self.installation.sql("main", f"SELECT count(*) {WAITING_FOR_A_NUMBER}") == [("1",)], "a wait")

        reply = self.lose_the_commit("pbxacd delete 2404", False, meanwhile=queue_behind_the_commit)
        writer.join()
        self.assertEqual(reply, "pbxacd = 2404 deleted\n\n")
        self.assertFalse(file.exists())

    def test_a_pbxacd_delete_made_again_removes_the_ims_subscriber_that_kval_gave_it_meanwhile(self):
        self.installation.serve("ims")
        self.installation.run("pbxacd create 2407")
        keys = None

        def give_keys_behind_the_commit():
            nonlocal keys
            keys = self.start(f"extension update 2407 {IMS_KEYS}")
            self.waits_for_a_number(keys)

        reply = self.lose_the_commit("pbxacd delete 2407", False, meanwhile=give_keys_behind_the_commit)
        self.assertIn("sucessfully updateHSS", self.reply(keys))
        self.assertEqual(reply, "pbxacd = 2407 deleted\n\n")
        self.assertEqual(self.installation.sql("main", "SELECT count(*) FROM pbx.extensions WHERE extension = '2407'"),
                         [("0",)])
        self.assertEqual(self.installation.sql("hss", "SELECT count(*) FROM imsu WHERE extension_number = '2407'"),
                         [("0",)])

    def test_a_delete_made_again_removes_the_ims_subscriber_that_kval_gave_its_number_meanwhile(self):
        # Each delete found 2830 without keys; the IMS subscriber goes as the row stands once the lock is taken again.
        self.installation.serve("ims")
        for made, line, deleted in [
            ("extension create 2830 phone", "extension delete 2830 phone", "2830 phone deleted\n"),
            ("extension create 2830 agent acd2", "extension delete 2830 agent", "Sucess: extension 2830 type:agent deleted\n"),
            ("extension create 2830-2831 phone", "extension delete 2830-2831 phone", "2830 phone deleted\n2831 phone deleted\n"),
            ("extension create 2830 phone", *SWEEPS[0]),
            ("extension create 2830 phone", *SWEEPS[1]),
        ]:
            with self.subTest(line):
                self.installation.run(made)
                self.installation.sql("main", SWEPT)
                keys = None

                def give_keys_behind_the_commit():
                    nonlocal keys
                    keys = self.start(f"extension update 2830 {IMS_KEYS}")
                    self.waits_for_a_number(keys)

                reply = self.lose_the_commit(line, False, meanwhile=give_keys_behind_the_commit)
                self.assertIn("sucessfully updateHSS", self.reply(keys))
                self.assertEqual(reply, deleted + "\n")
                self.assertEqual(self.has("2830"), (False, False, False))
                self.assertEqual(self.installation.sql("hss", "SELECT count(*) FROM impu WHERE extension_number = '2830'"),
                                 [("0",)])

    def test_an_update_whose_commit_is_lost_holds_the_new_value_in_every_store(self):
        number = "2410"
        self.installation.run(f"extension create {number} phone")
        for option, values, reply in UPDATE_OPTIONS:
            for landed, value in zip((True, False), values):
                with self.subTest(option, landed=landed):
                    line = f"extension update {number} {option} {value}"
                    answer = self.lose_the_commit(line, landed, events="UPDATE")
                    self.assertEqual(answer, reply.format(n=number, v=value) + "\n")
                    self.assertEqual(self.stores_of(option, number), self.stores_for(option, number, value))

    def test_an_update_whose_commit_is_refused_holds_the_old_value_in_every_store(self):
        # The file, the mailbox and the proxy held the new value before the commit; nothing of it landed.
        number = "2411"
        self.installation.run(f"extension create {number} phone")
        for option, (old, new), _ in UPDATE_OPTIONS:
            with self.subTest(option):
                self.installation.run(f"extension update {number} {option} {old}")
                line = f"extension update {number} {option} {new}"
                reply = self.lose_the_commit(line, False, events="UPDATE", refused=True)
                self.assertEqual(reply, UPDATE_FAILURES.get(option, "\n\n").format(n=number))
                self.assertEqual(self.stores_of(option, number), self.stores_for(option, number, old))

    def test_a_delete_whose_commit_is_refused_keeps_the_number_whole_and_the_same_delete_removes_it(self):
        # What the delete took beside the main database before the commit comes back, as the row stands.
        self.installation.serve("ims")
        keys = "kval 00112233445566778899aabbccddeeff opcval 00112233445566778899aabbccddeeff imsival 00101000000000"
        for made, changes, line, failed, deleted, owns in [
            ("extension create 2406 phone", ["pwd sip Sip43", "pwd vm Vm43"], "extension delete 2406 phone",
             "2406 error-failed\n\n", "2406 phone deleted\n", ("file", "mailbox", "proxy")),
            ("extension create 2407 volte", [keys + "7"], "extension delete 2407 phone",
             "2407 error-failed\n\n", "2407 volte deleted\n", ("file", "mailbox", "proxy", "ims")),
            ("extension create 2409 phone", ["pwd sip Sip49", "playerside 1"], "extension delete all", "\n\n", SWEEPS[0][1],
             ("file", "mailbox", "proxy")),
            ("pbxacd create 2404", [keys + "4"], "pbxacd delete 2404", "\n\n", "pbxacd = 2404 deleted\n", ("file", "ims")),
            # As every delete by the command of a number's kind.
            ("conference create 2408", [keys + "8"], "conference delete 2408", "error deleting conference 2408\n",
             "conference : 2408 deleted", ("ims",)),
        ]:
            number = made.split()[2]
            with self.subTest(line, made=made):
                self.installation.run(made)
                for change in changes:
                    self.installation.run(f"extension update {number} {change}")

                self.assertEqual(self.lose_the_commit(line, False, refused=True), failed)
                self.assertEqual(self.column(number, "extension"), number)
                self.assertEqual(self.stores_held(number, owns), dict.fromkeys(owns, True))
                for option, value in (change.split(" ", 2)[1:] for change in changes if change.startswith("pwd")):
                    self.assertEqual(self.stores_of(f"pwd {option}", number), self.stores_for(f"pwd {option}", number, value))

                self.assertEqual(self.installation.run(line), deleted)
                self.assertIsNone(self.column(number, "extension"))
                self.assertEqual(self.stores_held(number, owns), dict.fromkeys(owns, False))

    def stores_held(self, number, stores):
        """Whether each of the stores holds the number."""
        held = {
            "file": lambda: (self.installation.directory / f"{number}.xml").exists(),
            "mailbox": lambda: self.installation.sql("apps", f"SELECT count(*) FROM voicemail_prefs WHERE username = '{number}'")
            == [("1",)],
            "proxy": lambda: number in self.installation.subscribers(),
            "ims": lambda: self.installation.sql("hss", f"SELECT count(*) FROM imsu WHERE extension_number = '{number}'")
            == [("1",)],
        }
        return {store: held[store]() for store in stores}

    def test_services_whose_commit_is_lost_after_the_remote_unit_changed_are_changed_again(self):
        self.installation.serve("unit")
        self.installation.sql(
            "main", "INSERT INTO pbx.extensions (extension, extension_type, remoteuserip) VALUES ('2420', 'remoteuser', '127.0.0.1')"
        )
        codes = "SELECT count(*) FROM pbx.extensions_services WHERE extension = '2420' AND service_code = 'dnd'"
        for landed, value, held in [(True, "on", "1"), (False, "off", "0")]:
            with self.subTest(landed=landed):
                self.installation.calls()
                reply = self.lose_the_commit(f"extension update 2420 dnd {value} rsu", landed, table="pbx.extensions_services")
                self.assertTrue(reply.endswith(f"\n2420 :dnd {value}\n"), reply)
                # A change that did not land is made again whole, as another command may have told the unit
                # otherwise meanwhile.
                self.assertEqual(self.installation.calls(), [f"ssh set 2420 dnd {value}"] * (1 if landed else 2))
                self.assertEqual(self.installation.sql("main", codes), [(held,)])

        # Refused on a working connection, the change is in no store: the unit is told again what stands.
        self.installation.calls()
        reply = self.lose_the_commit("extension update 2420 dnd on rsu", False, table="pbx.extensions_services", refused=True)
        self.assertEqual(reply, "failed :2420 dnd on\n")
        self.assertEqual(self.installation.calls(), ["ssh set 2420 dnd on", "ssh set 2420 dnd off"])
        self.assertEqual(self.installation.sql("main", codes), [("0",)])

    def test_an_ims_subscriber_whose_commit_is_lost_is_answered_as_it_is_stored(self):
        self.installation.serve("ims")
        self.installation.run("extension create 2405 volte")
        keys = "kval 00112233445566778899aabbccddeeff opcval 00112233445566778899aabbccddeeff imsival 00101000000000"
        subscriber = "extension:2405 kvalue: **** opval:**** imsival:001010000000005"
        for landed, answer, imsi in [
            (True, f"sucessfully updateHSS {subscriber}\n", "001010000000005"),
            (False, f"Failed to updateHSS {subscriber}, due to updatefail in hss_db\n", "001010000000004"),
        ]:
            with self.subTest(landed=landed):
                self.installation.run(f"extension update 2405 {keys}4")
                self.installation.calls()
                self.installation.break_at("hss", "COMMIT", delivered=landed)

                self.assertEqual(self.installation.run(f"extension update 2405 {keys}5"), answer)
                told = ["http POST /system/v2/extensions/updateHSS/2405"] if landed else []
                self.assertEqual(self.installation.calls(), told)
                stored = self.installation.sql("hss", "SELECT name FROM imsu WHERE extension_number = '2405'")
                self.assertEqual(stored, [(imsi,)])

    def test_an_agent_role_whose_commit_is_lost_is_held_or_absent_as_answered(self):
        self.installation.set("defaultuserpassword", "First@123")
        self.installation.run("user create alice")
        removal = "fs_cli -x \"callcenter_config agent del 'alice'\""
        for landed, reply, roles in [(True, "user:alice updated role agent sucessfully\n\n", "1"), (False, "\n\n", "0")]:
            with self.subTest(landed=landed):
                self.installation.sql("users", "DELETE FROM m_userrole")
                self.installation.calls()
                line = "user update alice roleagent add 2001"
                self.assertEqual(self.lose_the_commit(line, landed, "users", "m_userrole"), reply)
                self.assertEqual(self.installation.sql("users", "SELECT count(*) FROM m_userrole"), [(roles,)])
                # Without the role, the agent leaves the switch again.
                self.assertEqual(removal in self.installation.calls(), not landed)

    def test_a_late_step_reaches_the_apps_database_on_a_new_connection(self):
        # As a restart of the server breaks the command's connections to all its databases at once.
        for made, line, events, answer in [
            ("extension create 2412 phone", "extension update 2412 pwd vm Vm45", "UPDATE",
             "\n2412 :Update vm Password Sucessfully\n"),
            ("extension create 2413 phone", "extension delete 2413 phone", "INSERT OR DELETE", "2413 phone deleted\n\n"),
            # Its take-back.
            (None, "extension create 2415 phone", "INSERT OR DELETE", "error-failed\n"),
        ]:
            number = line.split()[2]
            with self.subTest(line):
                if made:
                    self.installation.run(made)
                reply = self.lose_the_commit(line, False, events=events,
                                             meanwhile=lambda: self.installation.break_connections("apps"))
                self.assertEqual(reply, answer)
                if "pwd" in line:
                    self.assertEqual(self.stores_of("pwd vm", number), self.stores_for("pwd vm", number, "Vm45"))
                else:
                    self.assertGone(number)

    def test_a_sip_password_made_again_rewrites_the_file_that_a_command_wrote_meanwhile(self):
        # The phone had no file when the change began; the file written meanwhile holds the old password.
        self.installation.run("extension create 2414 phone")
        self.installation.run("extension update 2414 pwd sip Sip44")
        (self.installation.directory / "2414.xml").unlink()
        restore = None

        def restore_behind_the_commit():
            nonlocal restore
            restore = self.start("extension update 2414 restore directory")
            self.waits_for_a_number(restore)

        reply = self.lose_the_commit("extension update 2414 pwd sip Sip45", False, events="UPDATE",
                                     meanwhile=restore_behind_the_commit)
        self.reply(restore)
        self.assertEqual(reply, "\n2414 :Update sip Password Sucessfully\n")
        self.assertEqual(self.stores_of("pwd sip", "2414"), self.stores_for("pwd sip", "2414", "Sip45"))

    def test_an_agent_role_delete_whose_commit_is_lost_takes_the_agent_from_the_switch_as_answered(self):
        self.installation.set("defaultuserpassword", "First@123")
        self.installation.run("user create alice")
        removal = "fs_cli -x \"callcenter_config agent del 'alice'\""
        for landed, reply, roles in [(True, "user:alice  role agent deleted sucessfully\n\n", "0"), (False, "\n\n", "1")]:
            with self.subTest(landed=landed):
                self.installation.run("user update alice roleagent add 2001")
                self.installation.calls()
                line = "user update alice roleagent delete 2001"
                self.assertEqual(self.lose_the_commit(line, landed, "users", "m_userrole"), reply)
                self.assertEqual(self.installation.sql("users", "SELECT count(*) FROM m_userrole"), [(roles,)])
                # The agent leaves the switch with the role, and stays with it.
                self.assertEqual(removal in self.installation.calls(), landed)
                self.installation.sql("users", "DELETE FROM m_userrole")

    def test_an_agent_role_that_cannot_know_its_outcome_is_whole_or_absent_by_the_logins_next_command(self):
        # The agent and its role are one. A change of the role whose late step finds the server started again since
        # its commit, or meets it down, cannot know what its commit left: it answers its failure, and the switch's
        # agent follows the role as it stands, there or at the login's next command of the role.
        not_an_agent = "user: alice not defined as role agent\n"
        absent = ("0", "", "2001", [])
        cases = [
            # first,                  landed, fault,       next,                    next reply,                                             holding
            ("roleagent delete 2001", True,   "restarted", "roleagent delete 2001", not_an_agent,                                           absent),
            ("roleagent delete 2001", True,   "down",      "roleagent delete 2001", not_an_agent,                                           absent),
            ("roleagent delete 2001", True,   "down",      "role reset all",        "Failed user :alice  reset all role\n",             absent),
            ("roleagent add 2001",    False,  "down",      "roleagent delete 2001", not_an_agent,                                           absent),
            # No tier of the first's queue stays beside the second's.
            ("roleagent add 2001",    False,  "down",      "roleagent add 2002",    "user:alice updated role agent sucessfully\n",      ("1", "2002", "2002", [("agentqueue2",)])),
            # A guard: where the role stands, so does its agent.
            ("roleagent add 2001",    True,   "restarted", "roleagent add 2002",    "ROLE_AGENT already defined for user with login id: alice\n",
             ("1", "2001", "2001", [("agentqueue1",)])),
        ]  # fmt: skip
        self.installation.set("defaultuserpassword", "First@123")
        self.installation.run("user create alice")
        self.installation.seen_recovering("users")
        for first, landed, fault, then, then_reply, holding in cases:
            with self.subTest(first, landed=landed, fault=fault, then=then):
                self.agent_queues("alice", "2001", "2002")
                if first.startswith("roleagent delete"):
                    self.installation.run("user update alice roleagent add 2001")
                line = f"user update alice {first}"

                def at_the_commit():
                    if fault == "restarted":
                        self.installation.seen_recovering("users")

                reply = self.lose_the_commit(line, landed, "users", "m_userrole", down=fault == "down",
                                             meanwhile=at_the_commit)
                if fault == "down":
                    self.installation.database_up("users")
                self.assertEqual(reply, "\n\n")
                self.assertEqual(self.installation.run(f"user update alice {then}"), then_reply)
                self.assertEqual(self.agent_of("alice"), holding)

    def test_an_agent_role_whose_late_step_the_switch_does_not_take_answers_its_failure(self):
        # The add's commit landed with its answer lost, while its queue went to another extension: the late step takes
        # the tier that the add told the switch of away again, and the add is done only where the switch took that.
        self.installation.set("defaultuserpassword", "First@123")
        self.installation.run("user create alice")
        for steering, reply, tiers in [("ok", "user:alice updated role agent sucessfully\n\n", []),
                                       ("refuse tier del", "\n\n", [("agentqueue1",)])]:
            with self.subTest(steering):
                self.agent_queues("alice", "2001", "2002")
                self.installation.standin("fs_cli", steering)
                reply_given = self.lose_the_commit(
                    "user update alice roleagent add 2001", True, "users", "m_userrole",
                    meanwhile=lambda: self.installation.sql("main", "UPDATE pbx.m_agentqueue SET agent = '2002' WHERE id = 1"))
                self.installation.standin("fs_cli", "ok")
                self.assertEqual(reply_given, reply)
                self.assertEqual(self.agent_of("alice"), ("1", "2001", "2001", tiers))

    def test_an_agent_setting_waits_for_the_logins_lock(self):
        self.installation.set("defaultuserpassword", "First@123")
        self.installation.run("user create alice")
        self.installation.run("user update alice roleagent add 2001")
        with closing(self.installation.connect("users")) as holder:
            holder.query("SELECT pg_advisory_lock(hashtext('m_user'), hashtext('alice'))")
            setting = self.start("user update alice roleagent wraptime 9")
            self.waits_for_a_number(setting, databases=("users",))
            self.assertIsNone(setting.poll())
        self.assertEqual(self.reply(setting), "wraptime: 9 updated successfully at user: alice\n\n")

    def test_a_login_deleted_after_a_lost_answer_leaves_no_agent_that_a_status_can_make_available(self):
        self.installation.set("defaultuserpassword", "First@123")
        self.installation.run("user create alice")
        self.installation.run("user update alice roleagent add 2001")
        switch = "SELECT (SELECT count(*) FROM agents WHERE name = 'alice'), (SELECT count(*) FROM tiers WHERE agent = 'alice')"
        self.installation.break_at("users", "DELETE FROM m_userrole", delivered=True)
        # The role is gone and its agent not yet: the delete answers its failure, and keeps the account.
        self.assertEqual(self.installation.run("user delete alice"), "\n")
        self.assertEqual(self.installation.sql("users", "SELECT count(*) FROM m_user WHERE username = 'alice'"), [("1",)])
        self.assertEqual(self.installation.run("user delete alice"), "user: alice deleted sucessfully\n")
        self.assertEqual(self.installation.sql("apps", switch), [("0", "0")])
        self.installation.run("user create alice")
        self.assertEqual(self.installation.run("user update alice roleagent status login"),
                         "user: alice not defined as role agent\n")
        self.assertEqual(self.installation.sql("apps", switch), [("0", "0")])


# Every kind's own delete, with its number's kind as stored: (delete, extension_type).
KINDS_DELETES = [
    ("acd delete {n}", "acd"),
    ("pbxacd delete {n}", "pbxacd"),
    ("switchacd delete {n}", "switchacd"),
    ("conference delete {n}", "conference"),
    ("accesscode delete {n}", "tac"),
    ("autoattendant delete {n}", "autoattendant"),
    ("code delete {n} vmacs", "vmacs"),
    ("code delete {n} cfa", "cfa"),
    ("codeblue delete {n} any", "codeblue"),
    ("groupconference delete {n}", "gconf"),
    ("uc delete {n}", "uc"),
    ("vmgroup delete {n}", "vmgroup"),
    ("vgcode delete {n}", "vgtime"),
    ("alarmcode delete {n} na", "na"),
    ("phonestatus delete {n}", "phonestatus"),
    ("actioncode delete {n}", "park"),
    ("announcement delete {n}", "pa"),
    ("emergencyconference delete {n}", "ec"),
    ("extension delete {n} phone", None),
]


class LostCommitOfAKindsDelete(Halfway):
    """A number that `kval` gave keys, deleted by the command of its kind, while a commit of either database is lost:
    the number ends whole or absent, as its delete answers."""

    NUMBER = "3981"

    def setUp(self):
        self.installation = self.enterContext(Installation(hss=True, private_network=True))
        self.installation.set("voipgateway", "true")
        self.installation.serve("ims")

    def make(self, kind):
        """The number of that kind, or a phone, with keys; nothing of a trial before stays."""
        number = self.NUMBER
        self.installation.sql("main", f"DELETE FROM pbx.extensions WHERE extension = '{number}'")
        self.installation.sql("hss", ";".join(f"DELETE FROM {table} WHERE extension_number = '{number}'"
                                              for table in ("imsu", "impi", "impu", "impi_impu", "impu_visited_network")))
        (self.installation.directory / f"{number}.xml").unlink(missing_ok=True)
        if kind:
            self.installation.sql("main", f"INSERT INTO pbx.extensions (extension, extension_type) VALUES ('{number}', '{kind}')")
        else:
            self.installation.run(f"extension create {number} phone")
        self.assertIn("sucessfully updateHSS", self.installation.run(f"extension update {number} {IMS_KEYS}"))

    def stores(self):
        """The number's row, with its keys, and its rows of the IMS database's main tables."""
        number = self.NUMBER
        row = self.installation.sql("main", f"SELECT count(imsi) FROM pbx.extensions WHERE extension = '{number}'")[0]
        ims = [self.installation.sql("hss", f"SELECT count(*) FROM {table} WHERE extension_number = '{number}'")[0][0]
               for table in ("imsu", "impi", "impu")]
        return row[0], *ims

    def deleted_undisturbed(self, line, kind):
        """What the delete answers when nothing comes between; it leaves nothing."""
        self.make(kind)
        reply = self.installation.run(line) + "\n"
        self.assertEqual(self.stores(), ("0", "0", "0", "0"), line)
        return reply

    def test_a_kinds_delete_whose_main_commit_is_lost_is_finished_or_stands(self):
        for template, kind in KINDS_DELETES:
            line = template.format(n=self.NUMBER)
            deleted = self.deleted_undisturbed(line, kind)
            for landed in (False, True):
                with self.subTest(line, landed=landed):
                    self.make(kind)
                    self.assertEqual(self.lose_the_commit(line, landed), deleted)
                    self.assertEqual(self.stores(), ("0", "0", "0", "0"))

    def test_a_kinds_delete_whose_ims_commit_is_lost_ends_whole_or_absent(self):
        for template, kind in KINDS_DELETES:
            line = template.format(n=self.NUMBER)
            deleted = self.deleted_undisturbed(line, kind)
            for landed in (True, False):
                with self.subTest(line, landed=landed):
                    self.make(kind)
                    whole = self.stores()
                    self.installation.break_at("hss", "COMMIT", delivered=landed)
                    reply = self.installation.execute(self.installation.program, line)
                    if landed:
                        self.assertEqual(reply, deleted)
                        self.assertEqual(self.stores(), ("0", "0", "0", "0"))
                    else:
                        # Its failure, and the same delete again finishes it.
                        self.assertNotEqual(reply, deleted)
                        self.assertEqual(self.stores(), whole)
                        self.assertEqual(self.installation.run(line) + "\n", deleted)


# How the first command loses its connection, or its transaction and its lock.
CUT = "its commit cut before it lands"
LANDED = "its commit lands, and its answer is lost with its connection"
REFUSED = "its commit refused"
IDLE = "its session ended by the idle limit during its held call"

# When the second command starts.
QUEUED = "at the first's commit, waiting for the lock"
IN_THE_CALL = "during the first's held call, after the loss"


@dataclass
class Window:
    """A first command that loses its connection, and a second one on the same number that starts in the window that
    this opens: the replies that the two must give, and what the stores must then hold, as the order named gives it
    when the two run one after the other."""

    first: str
    fault: str
    held: str  # The call of the first command's that the stand-in holds: "NAME PATTERN", or "".
    second: str
    starts: str
    replies: tuple
    order: str
    stores: object  # Called with the test, it reads the stores.
    holding: object  # What the stores must hold; or, called with the test, gives it.
    commit: tuple = ("main", "pbx.extensions", "INSERT OR DELETE")  # The change whose commit is held.
    before: object = lambda test: None  # Makes the case's numbers.
    # Where the other order can come out as well: its replies, what the stores then hold, and its name.
    otherwise: tuple = ()
    # A third command on the number, which starts after the second: queued behind it, or once it has answered. Its
    # reply follows the second's.
    third: str = ""


class Ending(str):
    """A reply that ends so, where what comes before it is the remote unit's."""


def made_as(number):
    return lambda test: test.made_as(number)


# The kind of a number's row, and whether it has its file, its proxy subscriber and its mailbox.
VOLTE, AGENT = ("phone", True, True, "1"), ("agent", True, True, "0")
REMOTE_USER, PBXACD = ("remoteuser", True, False, "0"), ("pbxacd", True, False, "0")
PLAIN_REMOTE_USER = ("remoteuser", False, False, "0")
REMOTE_LINE = "remoteuser sip@10.0.0.1 qlv 10.0.0.2"


def created(number, line):
    kind, *settings = line.split()
    return {
        "volte": f"{number} volte created\n\n",
        "agent": f"Sucess: extension {number} type:agent created\n\n",
        "remoteuser": f"Sucess: extension {number} type:remoteuser at {settings[0] if settings else ''} created\n\n",
        "pbxacd": f"pbxacd = {number} created\n\n",
    }[kind]


def not_created(number, line):
    kind = line.split()[0]
    return {
        "volte": "error-failed\n",
        "agent": "error-failed to create agent\n",
        "remoteuser": "error-failed to create remoteuser\n\n",
        "pbxacd": f"Issue at creating pbxacd for : {number}\n\n",
    }[kind]


def create(number, line):
    return f"pbxacd create {number}" if line == "pbxacd" else f"extension create {number} {line}"


def creates(number, first, fault, held, second, starts, first_made, kind=None, stores=None):
    """A row of two creates of one number; the second is made whole, and the first's answer is as first_made says."""
    replies = (created if first_made else not_created)(number, first), created(number, second)
    kind = kind or {"volte": VOLTE, "agent": AGENT, "remoteuser": REMOTE_USER, "pbxacd": PBXACD}[second.split()[0]]
    return Window(create(number, first), fault, held, create(number, second), starts, replies,
                  "either" if first_made else "the second alone, the first failing", stores or made_as(number), kind)


def agent_made_as(number):
    """What made_as() gives, and the agent queues that the number is bound to."""
    queues = f"SELECT agentqueue FROM pbx.m_agentqueue WHERE agent = '{number}'"
    return lambda test: (test.made_as(number), test.installation.sql("main", queues))


GROUPS = "DELETE FROM pbx.m_groupmaster; INSERT INTO pbx.m_groupmaster (groupcode, groupname) VALUES ('QS0', 'Yard'), ('QS1', 'Dock')"
SWEPT_GROUP = "UPDATE pbx.extensions SET groupcode = 'QS0', side = 1 WHERE extension IN ('2690', '2691')"
# 2690 left the sweep and is whole as the second made it, with its proxy subscriber; 2691, still in it, is gone.
LEFT_THE_SWEEP = {"row": "1", "routing": "1", "services": "1", "mailbox": "1", "file": "1"}
GONE = dict.fromkeys(LEFT_THE_SWEEP, "0")


def sweep(first, second, reply, second_reply, group, side):
    return Window(first, IDLE, "kamctl rm 2690", second, IN_THE_CALL, (reply, second_reply), "the second, then the first",
                  lambda test: test.swept("2690", "2691"), (LEFT_THE_SWEEP, True, (group, side), GONE),
                  before=lambda test: test.make_swept_numbers())


def update(option, fault, first_value, second_value, number="2775"):
    """Two updates of one option. A first whose commit landed stands, and the second comes after it; one whose commit
    did not land finds the second's value, leaves it and answers its failure."""
    reply = dict((name, template) for name, _, template in UPDATE_OPTIONS)[option]
    failed = UPDATE_FAILURES.get(option, "\n\n")
    first_reply = (reply + "\n" if fault == LANDED else failed).format(n=number, v=first_value)
    return Window(f"extension update {number} {option} {first_value}", fault, "",
                  f"extension update {number} {option} {second_value}", QUEUED,
                  (first_reply, reply.format(n=number, v=second_value) + "\n"),
                  "the first, then the second" if fault == LANDED else "the second alone, the first failing",
                  lambda test: test.stores_of(option, number), lambda test: test.stores_for(option, number, second_value),
                  commit=("main", "pbx.extensions", "UPDATE"))


ALL_DELETED = "Extension: All extensions having type phone,fax,dispatcher,siptrunk,emergencyphone,agent deleted\n\n"
NOT_MADE = (None, False, False, "0")


def swept_alone(number, group=""):
    """Leaves the number the only one that `extension delete all`, or `membergroup delete` of the group, takes."""
    return lambda test: test.installation.sql("main", f"""
        UPDATE pbx.extensions SET side = 0, groupcode = '';
        DELETE FROM pbx.m_groupmaster; INSERT INTO pbx.m_groupmaster (groupcode, groupname) VALUES ('QW0', 'Yard');
        UPDATE pbx.extensions SET side = 1, groupcode = '{group}' WHERE extension = '{number}'""")


def made_first(line, number):
    def before(test):
        test.installation.run(line)
        return swept_alone(number, "QW0")(test)
    return before


def landed_delete(first, first_reply, second, second_reply, stores, holding, line, number, third="", third_reply=""):
    """A delete whose commit lands while a create of the number waits for its lock, and a third command, behind that,
    may put the number back where the delete takes numbers: what the create made stays."""
    replies = (first_reply, second_reply, *([third_reply] if third else []))
    return Window(first, LANDED, "", second, QUEUED, replies, "the first, then the second" + (", then the third" if third else ""),
                  stores, holding, before=made_first(line, number), third=third)


def another_service(number, second, second_reply, holding, order):
    """`dnd on rsu` whose commit is cut while another service's update waits for the number."""
    return Window(f"extension update {number} dnd on rsu", CUT, "", second, QUEUED,
                  (Ending(f"\n{number} :dnd on\n"), second_reply), order,
                  lambda test: (*test.unit_and_services(number), test.has_code(number, "dialing-std")), holding,
                  commit=("main", "pbx.extensions_services", "INSERT OR DELETE"))


def put_back(first, first_reply, second, second_reply, option, value):
    """A sweep's commit lost in the idle limit, the second taking 2690 out of the sweep and the third changing it
    then: 2690 stays whole, each store as the third left it."""
    reply = {"pwd sip": "\n2690 :Update sip Password Sucessfully\n", "pwd vm": "\n2690 :Update vm Password Sucessfully\n"}
    return Window(first, IDLE, "kamctl rm 2690", second, IN_THE_CALL, (first_reply, second_reply, reply[option]),
                  "the second, then the third, then the first",
                  lambda test: (test.belongings("2690"), test.stores_of(option, "2690"), test.belongings("2691")),
                  lambda test: (LEFT_THE_SWEEP, test.stores_for(option, "2690", value), GONE),
                  before=lambda test: test.make_swept_numbers(), third=f"extension update 2690 {option} {value}")


IMS_KEYS = "kval 00112233445566778899aabbccddeeff opcval 00112233445566778899aabbccddeeff imsival 001010000000069"

WINDOWS = {
    "deletes": [
        landed_delete("extension delete 2740 volte", "2740 volte deleted\n\n", "extension create 2740 volte",
                      "2740 volte created\n\n", made_as("2740"), VOLTE, "extension create 2740 volte", "2740"),
        landed_delete("extension delete 2741 phone", "2741 phone deleted\n\n", "extension create 2741 phone",
                      "2741 phone created\n\n", made_as("2741"), VOLTE, "extension create 2741 phone", "2741"),
        landed_delete("extension delete 2742-2744 phone", "2742 phone deleted\n2743 phone deleted\n2744 phone deleted\n\n",
                      "extension create 2742 phone", "2742 phone created\n\n",
                      lambda test: tuple(test.made_as(number) for number in ("2742", "2743", "2744")),
                      (VOLTE, NOT_MADE, NOT_MADE), "extension create 2742-2744 phone", "2742"),
        # The third puts the number that the second made back where the sweep takes numbers.
        landed_delete("extension delete all", ALL_DELETED, "extension create 2745 phone", "2745 phone created\n\n",
                      lambda test: (test.made_as("2745"), test.column("2745", "side")), (VOLTE, "1"),
                      "extension create 2745 phone", "2745",
                      "extension update 2745 playerside 1", "playerside= 1 updated successfully\n\n"),
        # The group's lock outlives the lost commit: the third finds the group gone.
        landed_delete("membergroup delete QW0", "Membergroup code -> QW0 deleted successfully\n",
                      "extension create 2746 phone", "2746 phone created\n\n",
                      lambda test: (test.made_as("2746"), test.column("2746", "groupcode")), (VOLTE, None),
                      "extension create 2746 phone", "2746",
                      "extension update 2746 groupcode QW0", "Groupcode: QW0 does not exists\n\n"),
        landed_delete("pbxacd delete 2747", "pbxacd = 2747 deleted\n\n", "pbxacd create 2747", "pbxacd = 2747 created\n\n",
                      made_as("2747"), PBXACD, "pbxacd create 2747", "2747"),
    ],
    # The main database's dnd codes, what the unit was last told of dnd, and whether the number may dial std.
    "services": [
        # Another service changed meanwhile: the first's change, not landed, is made again whole.
        another_service("2790", "extension update 2790 dial std on", "\n2790 :std on\n", ("1", "on", True),
                        "the second, then the first"),
        another_service("2792", "extension update 2792 dial std on rsu", Ending("\n2792 :std on\n"), ("1", "on", True),
                        "the second, then the first"),
        # The same service set meanwhile: its value stays, the first fails, and the unit is told what stands. The
        # number's forward to all in the main database, and where the unit was last told to forward.
        Window("extension update 2791 cfa 2001 rsu", CUT, "", "extension update 2791 cfa 2002", QUEUED,
               ("failed :2791 cfa 2001\n", "\n2791 :cfa 2002\n"), "the first failing, then the second",
               lambda test: test.forwarding("2791"), ("2002", "2002"),
               commit=("main", "pbx.extensions_services", "INSERT OR DELETE")),
    ],
    "put-backs": [
        put_back("extension delete all", ALL_DELETED, "extension update 2690 playerside 0",
                 "playerside= 0 updated successfully\n\n", "pwd sip", "Zq734512"),
        put_back("extension delete all", ALL_DELETED, "extension update 2690 playerside 0",
                 "playerside= 0 updated successfully\n\n", "pwd vm", "7345"),
        put_back("membergroup delete QS0", "Membergroup code -> QS0 deleted successfully\n",
                 "extension update 2690 groupcode reset", "Groupcode: reset updated successfully at extension: 2690\n\n",
                 "pwd sip", "Zq734513"),
        put_back("membergroup delete QS0", "Membergroup code -> QS0 deleted successfully\n",
                 "extension update 2690 groupcode reset", "Groupcode: reset updated successfully at extension: 2690\n\n",
                 "pwd vm", "7346"),
        # The IMS subscriber that kval gave the number comes back from its keys.
        Window("extension delete all", IDLE, "kamctl rm 2690", "extension update 2690 playerside 0", IN_THE_CALL,
               (ALL_DELETED, "playerside= 0 updated successfully\n\n"), "the second, then the first",
               lambda test: (test.belongings("2690"), test.ims_subscriber("2690"), test.belongings("2691")),
               (LEFT_THE_SWEEP, ("1", "3"), GONE),
               before=lambda test: (test.make_swept_numbers(), test.installation.run(f"extension update 2690 {IMS_KEYS}"))),
    ],
    "creates": [
        # The first's commit is cut, and the second waits for the lock behind it: only a row of the first's own kind
        # counts as its commit; a row of another kind keeps what it has, and nothing of the first stays beside it.
        creates("2591", "volte", CUT, "", "volte", QUEUED, first_made=False),
        # Another create of the same type with other settings: the row's kind is no sign of the first's commit.
        creates("2760", "remoteuser sip@10.0.0.1 qlv 10.0.0.9", CUT, "", "remoteuser sip@10.0.0.3", QUEUED,
                first_made=False, kind=PLAIN_REMOTE_USER),
        creates("2761", "agent acd1", CUT, "", "agent acd2", QUEUED, first_made=False, kind=(AGENT, []),
                stores=agent_made_as("2761")),
        creates("2762", "pbxacd", CUT, "", "pbxacd", QUEUED, first_made=False),
        # A commit that landed stands, and the second finds the number made.
        Window(create("2763", "volte"), LANDED, "", create("2763", "agent acd2"), QUEUED,
               (created("2763", "volte"), "extension 2763 already define as phone\n\n"), "the first, then the second",
               made_as("2763"), VOLTE),
        creates("2593", "volte", CUT, "kamctl rm 2593", "agent acd2", QUEUED, first_made=False),
        creates("2594", "agent acd2", CUT, "kamctl rm 2594", "volte", QUEUED, first_made=False),
        creates("2595", "volte", CUT, "kamctl rm 2595", REMOTE_LINE, QUEUED, first_made=False),
        creates("2596", "volte", CUT, "kamctl rm 2596", "pbxacd", QUEUED, first_made=False),
        creates("2597", "pbxacd", CUT, "", "volte", QUEUED, first_made=False),
        # The first's take-back, with no row to be found, runs while the second makes the number.
        creates("2590", "volte", CUT, "kamctl rm 2590", "volte", IN_THE_CALL, first_made=False),
        creates("2592", "volte", CUT, "kamctl rm 2592", "agent acd2", IN_THE_CALL, first_made=False),
        # A refused commit ends the transaction and the lock as well, on a working connection.
        creates("2589", "volte", REFUSED, "kamctl rm 2589", "volte", QUEUED, first_made=False),
    ],
    "creates past the idle limit": [
        # The second makes the number once the server has ended the first's session, while the first is at the proxy.
        creates("2588", "volte", IDLE, "kamctl add 2588", "volte", IN_THE_CALL, first_made=False),
        creates("2598", "volte", IDLE, "kamctl add 2598", REMOTE_LINE, IN_THE_CALL, first_made=False),
        creates("2599", "volte", IDLE, "kamctl add 2599", "pbxacd", IN_THE_CALL, first_made=False),
    ],
    "agent roles": [
        # The second add waits for the login while the first takes the switch's agent back.
        Window("user update ragent6 roleagent add 2612", CUT, "fs_cli agent del", "user update ragent6 roleagent add 2612",
               IN_THE_CALL, ("\n\n", "user:ragent6 updated role agent sucessfully\n\n"), "the first, then the second",
               lambda test: test.agent_role("ragent6"), ("1", "1", "add"), commit=("users", "m_userrole", "INSERT")),
        # Another add, of an extension that serves another queue, waits for the login behind the first's commit: the
        # first finds the role that the second gave, and keeps no tier of its own beside it.
        Window("user update ragent6 roleagent add 2751", CUT, "", "user update ragent6 roleagent add 2752", QUEUED,
               ("ROLE_AGENT already defined for user with login id: ragent6\n\n",
                "user:ragent6 updated role agent sucessfully\n\n"), "the second, then the first",
               lambda test: test.agent_of("ragent6"), ("1", "2752", "2752", [("agentqueue2",)]),
               commit=("users", "m_userrole", "INSERT"), before=lambda test: test.agent_queues("ragent6", "2751", "2752")),
        # A first whose commit landed holds the role, and the second finds it.
        Window("user update ragent6 roleagent add 2751", LANDED, "", "user update ragent6 roleagent add 2752", QUEUED,
               ("user:ragent6 updated role agent sucessfully\n\n",
                "ROLE_AGENT already defined for user with login id: ragent6\n\n"), "the first, then the second",
               lambda test: test.agent_of("ragent6"), ("1", "2751", "2751", [("agentqueue1",)]),
               commit=("users", "m_userrole", "INSERT"), before=lambda test: test.agent_queues("ragent6", "2751", "2752")),
        # A delete whose commit landed while an add and a setting wait for the login behind it: the add gives the role
        # again, and the delete's late step leaves the switch's agent as the two made it.
        Window("user update ragent6 roleagent delete 2751", LANDED, "", "user update ragent6 roleagent add 2752", QUEUED,
               ("user:ragent6  role agent deleted sucessfully\n\n", "user:ragent6 updated role agent sucessfully\n\n",
                "wraptime: 20 updated successfully at user: ragent6\n\n"), "the first, then the second, then the third",
               lambda test: (test.agent_of("ragent6"),
                             test.installation.sql("apps", "SELECT wrap_up_time FROM agents WHERE name = 'ragent6'")),
               (("1", "2752", "2752", [("agentqueue2",)]), [("20",)]), commit=("users", "m_userrole", "DELETE"),
               before=lambda test: (test.agent_queues("ragent6", "2751", "2752"),
                                    test.installation.run("user update ragent6 roleagent add 2751")),
               third="user update ragent6 roleagent wraptime 20"),
    ],
    "updates": [
        *(update(option, LANDED, *values) for option, values, _ in UPDATE_OPTIONS),
        update("pwd vm", CUT, "Vm43", "Vm44"),
        update("pwd sip", CUT, "Sip43", "Sip44"),
        update("accountcode", CUT, "73", "74"),
        update("context", CUT, "shed", "quay"),
        # A refused first puts its file or mailbox back before the second, which waits for the number, sets its own.
        update("pwd vm", REFUSED, "Vm45", "Vm46"),
        update("pwd sip", REFUSED, "Sip45", "Sip46"),
        # The proxy is told once the change stands again: still under the lock, so the second's password comes last.
        Window("extension update 2775 pwd sip Sip61", LANDED, "kamctl passwd 2775", "extension update 2775 pwd sip Sip62",
               IN_THE_CALL, ("\n2775 :Update sip Password Sucessfully\n",) * 2, "the first, then the second",
               lambda test: test.stores_of("pwd sip", "2775"), lambda test: test.stores_for("pwd sip", "2775", "Sip62"),
               commit=("main", "pbx.extensions", "UPDATE")),
        # The main database's dnd code, and what the unit was last told: the first's change landed, and stands.
        Window("extension update 2420 dnd on rsu", LANDED, "", "extension update 2420 dnd off rsu", QUEUED,
               (Ending("\n2420 :dnd on\n"), Ending("\n2420 :dnd off\n")), "the first, then the second",
               lambda test: test.unit_and_services("2420"), ("0", "off"),
               commit=("main", "pbx.extensions_services", "INSERT OR DELETE")),
    ],
    "sweeps": [
        sweep("membergroup delete QS0", "extension update 2690 groupcode QS1", "Membergroup code -> QS0 deleted successfully\n",
              "Groupcode: QS1 updated successfully at extension: 2690\n\n", "QS1", "1"),
        sweep("membergroup delete QS0", "extension update 2690 groupcode reset", "Membergroup code -> QS0 deleted successfully\n",
              "Groupcode: reset updated successfully at extension: 2690\n\n", "", "1"),
        sweep("membergroup delete all", "extension update 2690 groupcode reset",
              "Member Group : All members deleted successfully\n\n", "Groupcode: reset updated successfully at extension: 2690\n\n",
              "", "1"),
        sweep("extension delete all", "extension update 2690 playerside 0",
              "Extension: All extensions having type phone,fax,dispatcher,siptrunk,emergencyphone,agent deleted\n\n",
              "playerside= 0 updated successfully\n\n", "QS0", "0"),
    ],
}


class SecondCommandInTheWindow(Halfway):
    """When the first command loses its connection, the server ends its session and the number's lock with it, while
    the command still has work on the number: a take-back, a make-again, a look-up. A second command on the number
    that comes in that window must leave the two as one after the other would, in some order."""

    def setUp(self):
        self.installation = self.enterContext(Installation(hss=True, private_network=True))
        self.installation.set("voipgateway", "true")

    def carry_out(self, window):
        """The replies of the two commands, and of the third when there is one."""
        name, _, pattern = window.held.partition(" ")
        databases = ("main", window.commit[0])
        second = third = None

        def start_second():
            nonlocal second, third
            second = self.start(window.second)
            if window.third:
                self.waits_for_a_number(second, databases)
                third = self.start(window.third)
                waiting = f"SELECT count(*) {WAITING_FOR_A_NUMBER}"

                def waiting_behind():
                    return sum(int(self.installation.sql(database, waiting)[0][0]) for database in set(databases))

                wait_until(lambda: third.poll() is not None or waiting_behind() == 2, "the third behind the second")

        if window.fault == IDLE:
            self.installation.sql("main", IDLE_LIMIT.format("SET idle_in_transaction_session_timeout = ''1s''"))
            try:
                self.installation.standin(name, f"hold {pattern}")
                first = self.start(window.first)
                self.installation.held(name)
                self.installation.standin(name, "ok")
                second = self.start(window.second)
                # It waits for the number until the server has ended the first's session.
                second_reply = self.reply(second)
                later = (self.reply(self.start(window.third)),) if window.third else ()
                self.installation.release(name)
                return self.reply(first), second_reply, *later
            finally:
                self.installation.sql("main", IDLE_LIMIT.format("RESET idle_in_transaction_session_timeout"))

        def at_the_commit():
            if window.held:
                self.installation.standin(name, f"hold {pattern}")
            if window.starts == QUEUED:
                start_second()
                self.waits_for_a_number(second, databases)

        def after_the_failure(first):
            if window.starts == IN_THE_CALL:
                self.installation.held(name)
                self.installation.standin(name, "ok")
                start_second()
                self.waits_for_a_number(second, databases)
                self.installation.release(name)
            elif window.held:
                # The first may take back now, or not at all: its call is let go once the second has ended or waits.
                wait_until(lambda: second.poll() is not None or self.installation.is_held(name), "the second or a call")
                self.waits_for_a_number(second, databases)
                self.installation.standin(name, "ok")
                wait_until(lambda: first.poll() is not None or self.installation.is_held(name), "the first or a call")
                if self.installation.is_held(name):
                    self.installation.release(name)

        first_reply = self.lose_the_commit(window.first, window.fault == LANDED, *window.commit,
                                           refused=window.fault == REFUSED, alone=window.fault == LANDED,
                                           meanwhile=at_the_commit,
                                           afterwards=after_the_failure)
        return first_reply, self.reply(second), *((self.reply(third),) if third else ())

    def check(self, group):
        for window in WINDOWS[group]:
            with self.subTest(window.first, fault=window.fault, second=window.second, starts=window.starts):
                window.before(self)
                self.installation.calls()
                replies = self.carry_out(window)
                stores = window.stores(self)
                orders = [(window.replies, window.holding, window.order), *([window.otherwise] if window.otherwise else [])]
                outcomes = [
                    (tuple(map(self.as_expected, replies, wanted)), stores, wanted,
                     holding(self) if callable(holding) else holding)
                    for wanted, holding, _ in orders
                ]
                if not any(outcome[:2] == outcome[2:] for outcome in outcomes):
                    self.assertEqual(outcomes[0][:2], outcomes[0][2:], " or ".join(order for _, _, order in orders))

    @staticmethod
    def as_expected(reply, expected):
        """The reply; or what is expected, where that is the reply's ending and the reply ends so."""
        return expected if isinstance(expected, Ending) and reply.endswith(expected) else reply

    def made_as(self, number):
        """The kind of the number's row, and whether it has its file, its proxy subscriber and its mailbox."""
        kind = self.installation.sql("main", f"SELECT extension_type FROM pbx.extensions WHERE extension = '{number}'")
        file = (self.installation.directory / f"{number}.xml").exists()
        subscriber = number in self.installation.subscribers()
        return kind[0][0] if kind else None, file, subscriber, self.belongings(number)["mailbox"]

    def agent_role(self, login):
        """Whether the login holds the agent role, whether the switch has it as an agent, and its last agent call."""
        (roles,) = self.installation.sql(
            "users",
            f"""SELECT count(*) FROM m_userrole JOIN m_user ON m_user.id = m_userrole."user"
                JOIN m_role ON m_role.id = m_userrole.role WHERE username = '{login}' AND m_role.shortcode = 'ROLE_AGENT'""",
        )[0]
        (agents,) = self.installation.sql("apps", f"SELECT count(*) FROM agents WHERE name = '{login}'")[0]
        calls = [found[1] for call in self.installation.calls() if (found := re.search(rf"agent (add|del) '{login}'", call))]
        return roles, agents, calls[-1] if calls else None

    def unit_and_services(self, number):
        """The number's dnd codes in the main database, and what the remote unit was last told of dnd."""
        codes = f"SELECT count(*) FROM pbx.extensions_services WHERE extension = '{number}' AND service_code = 'dnd'"
        told = [call.split()[-1] for call in self.installation.calls() if call.startswith(f"ssh set {number} dnd ")]
        return self.installation.sql("main", codes)[0][0], told[-1] if told else None

    def forwarding(self, number):
        """The target of the number's forward to all in the main database, and the unit's last forward."""
        target = f"SELECT data FROM pbx.extensions_services WHERE extension = '{number}' AND service_code = 'fwd-all'"
        told = [call.split()[-1] for call in self.installation.calls() if call.startswith(f"ssh set {number} forward ")]
        rows = self.installation.sql("main", target)
        return rows[0][0] if rows else None, told[-1] if told else None

    def has_code(self, number, code):
        found = f"SELECT count(*) FROM pbx.extensions_services WHERE extension = '{number}' AND service_code = '{code}'"
        return self.installation.sql("main", found) == [("1",)]

    def ims_subscriber(self, number):
        """The number's rows of imsu, and of impu."""
        return tuple(self.installation.sql("hss", f"SELECT count(*) FROM {table} WHERE extension_number = '{number}'")[0][0]
                     for table in ("imsu", "impu"))

    def swept(self, left, stayed):
        """What the number that left the sweep has, with its proxy subscriber, group and side; and what the number
        that stayed in it has."""
        subscriber = left in self.installation.subscribers()
        placed = self.installation.sql("main", f"SELECT coalesce(groupcode, ''), side FROM pbx.extensions WHERE extension = '{left}'")
        return self.belongings(left), subscriber, placed[0] if placed else None, self.belongings(stayed)

    def test_a_create_and_another_in_its_window_end_as_one_after_the_other(self):
        self.check("creates")

    def test_a_create_past_the_idle_limit_and_another_in_its_window_end_as_one_after_the_other(self):
        self.check("creates past the idle limit")

    def test_an_agent_role_and_another_in_its_window_end_as_one_after_the_other(self):
        self.installation.set("defaultuserpassword", "First@123")
        self.installation.run("user create ragent6")
        self.check("agent roles")

    def test_an_update_and_another_in_its_window_end_as_one_after_the_other(self):
        self.installation.run("extension create 2775 phone")
        self.installation.serve("unit")
        self.installation.sql(
            "main", "INSERT INTO pbx.extensions (extension, extension_type, remoteuserip) VALUES ('2420', 'remoteuser', '127.0.0.1')"
        )
        self.check("updates")

    def make_swept_numbers(self):
        self.installation.run("extension delete 2690-2691 phone")
        self.installation.run("extension create 2690-2691 phone")
        self.installation.sql("main", GROUPS)
        self.installation.sql("main", SWEPT_GROUP)

    def test_a_sweep_and_another_in_its_window_end_as_one_after_the_other(self):
        self.check("sweeps")

    def test_a_landed_delete_and_a_create_in_its_window_end_as_one_after_the_other(self):
        self.check("deletes")

    def test_a_service_and_another_in_its_window_end_as_one_after_the_other(self):
        self.installation.serve("unit")
        self.installation.sql("main", "INSERT INTO pbx.extensions (extension, extension_type, remoteuserip) VALUES "
                                      "('2790', 'remoteuser', '127.0.0.1'), ('2791', 'remoteuser', '127.0.0.1'),"
                                      " ('2792', 'remoteuser', '127.0.0.1')")
        self.check("services")

    def test_a_put_back_and_a_later_change_in_its_window_end_as_one_after_the_other(self):
        self.installation.serve("ims")
        self.check("put-backs")


if __name__ == "__main__":
    unittest.main()
