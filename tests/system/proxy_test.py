"""A real SIP client registers with a real Kamailio, whose subscribers the program keeps through the real kamctl."""

import hashlib
import subprocess
import unittest
from contextlib import closing
from pathlib import Path
from urllib.parse import urlsplit

from harness import Installation, network, numbers, wait_until
from harness.failure import PATIENCE
from harness.postgres import Connection
from harness.tcp_client import PROMPT, Client

SCHEMA = Path("/usr/share/kamailio/postgres")

PROXY_CONFIG = """#!KAMAILIO
children=1
listen=udp:127.0.0.1:5060
disable_tcp=yes
auto_aliases=no
loadmodule "db_postgres.so"
loadmodule "sl.so"
loadmodule "pv.so"
loadmodule "auth.so"
loadmodule "auth_db.so"
modparam("auth_db", "db_url", "postgres://{user}:{password}@127.0.0.1:{port}/{database}")
request_route {{
    if (!www_authenticate("127.0.0.1", "subscriber")) {{
        www_challenge("127.0.0.1", "0");
        exit;
    }}
    sl_send_reply("200", "OK");
}}
"""

KAMCTLRC = """SIP_DOMAIN={domain}
DBENGINE=PGSQL
DBHOST=127.0.0.1
DBPORT={port}
DBNAME={database}
DBRWUSER={user}
DBRWPW={password}
DBROUSER={user}
DBROPW={password}
"""


class ProxyTest(unittest.TestCase):
    def setUp(self):
        self.installation = installation = self.enterContext(Installation(private_network=True))
        installation.set("voipgateway", "true")
        installation.set("extsippassword", "first")
        installation.standin("kamctl", "missing")
        (installation.root / "usr/bin/kamctl").symlink_to("/usr/sbin/kamctl")
        # The proxy's tables are in a database of their own, which can be down while the program's are not.
        self.proxy_database = f"{installation.root.name}_proxy"
        self.administer(f"CREATE DATABASE {self.proxy_database}")
        self.addCleanup(self.administer, f"DROP DATABASE {self.proxy_database} WITH (FORCE)")
        # Kept open, it still reaches the tables while the database refuses new connections.
        self.proxy_tables = self.enterContext(closing(Connection(self.proxy_database)))
        for tables in ("standard", "auth_db", "alias_db", "group"):
            self.proxy_tables.query((SCHEMA / f"{tables}-create.sql").read_text())

        address = urlsplit(installation.get("jdbcUrl").removeprefix("jdbc:"))
        login = {"user": installation.get("jdbcuser"), "password": installation.get("jdbcpassword")}
        login |= {"port": address.port, "database": self.proxy_database, "domain": "127.0.0.1"}
        self.login = login
        (installation.root / ".kamctlrc").write_text(KAMCTLRC.format(**login))
        config = installation.root / "kamailio.cfg"
        config.write_text(PROXY_CONFIG.format(**login))
        arguments = ["/usr/sbin/kamailio", "-DD", "-E", "-f", config, "-Y", installation.root]
        proxy = self.enterContext(subprocess.Popen(arguments))
        self.addCleanup(proxy.terminate)
        wait_until(lambda: ":13C4 " in Path("/proc/thread-self/net/udp").read_text(), "the proxy on port 5060")

    @staticmethod
    def administer(statement):
        with closing(Connection("postgres")) as server:
            server.query(statement)

    def kamctl(self, *arguments):
        """What the proxy's own kamctl prints, as an operator would run it."""
        return subprocess.run(
            ["/usr/sbin/kamctl", *arguments], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
            cwd=self.installation.root, env=self.installation.environment, timeout=PATIENCE).stdout

    def subscribers(self):
        return [name for (name,) in self.proxy_tables.query("SELECT username FROM subscriber ORDER BY 1")]

    def registers(self, password, number="1001"):
        arguments = ["sipsak", "-vv", "-U", "-H", "127.0.0.1", "-s", f"sip:{number}@127.0.0.1", "-u", number, "-a", password]
        done = subprocess.run(arguments, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=2 * PATIENCE)
        if done.returncode != 0:
            self.assertIn("401 Unauthorized", done.stdout)
        return done.returncode == 0

    def test_a_phone_from_create_to_delete(self):
        self.assertFalse(self.registers("first"))
        self.installation.run("extension create 1001 phone")
        self.assertTrue(self.registers("first"))

        self.assertEqual(self.installation.run("extension update 1001 pwd sip second"), "\n1001 :Update sip Password Sucessfully")
        self.assertFalse(self.registers("first"))
        self.assertTrue(self.registers("second"))

        self.assertEqual(self.installation.run("extension delete 1001 phone"), "1001 phone deleted\n")
        self.assertFalse(self.registers("second"))

    def test_a_delete_of_a_number_that_never_had_a_subscriber(self):
        # kamctl answers with an ERROR that there is no such subscriber, which is what the delete asks for.
        self.installation.set("voipgateway", "false")
        self.installation.run("extension create 1002 phone")
        self.installation.set("voipgateway", "true")
        self.assertEqual(self.installation.run("extension delete 1002 phone"), "1002 phone deleted\n")
        self.assertIn("non-existent user", self.kamctl("rm", "1002"))
        self.assertEqual(self.installation.sql("main", "SELECT extension FROM pbx.extensions WHERE extension = '1002'"), [])

    def test_a_proxy_whose_database_is_down(self):
        # kamctl's exit status and its own words do not show it: only its database client's failure does.
        installation = self.installation
        installation.set("tcploginuser", "admin")
        installation.set("tcploginpassword", "Sesame")
        installation.run("extension create 3210-3216 phone")
        installation.run("membergroup create 32 Proxy")
        installation.sql("main", "UPDATE pbx.extensions SET side = 1 WHERE extension = '3213'")
        installation.sql("main", "UPDATE pbx.extensions SET groupcode = '32' WHERE extension = '3214'")
        self.administer(f"ALTER DATABASE {self.proxy_database} ALLOW_CONNECTIONS false")

        installation.start("Trelvon", "ignored")
        wait_until(lambda: network.is_listening(9001), "the TCP server")
        client = Client().log_in()
        self.addCleanup(client.socket.close)
        installation.sql("main", "INSERT INTO pbx.t_trelvoncommandslog (clicommand, executed, recordsource)"
                         f" VALUES ('{installation.encipher('extension delete 3216 phone')}', 'N', 'cmd')")
        installation.start("cliservice")
        recorded = lambda: installation.sql("main", "SELECT errormesage FROM pbx.t_trelvoncommandslog")
        wait_until(lambda: recorded() != [(None,)], "the queued delete to be recorded")
        self.assertRegex(recorded()[0][0], "^error-failed: 3216 stays whole, .*the proxy subscriber of 3216 stays")
        for delete, reply in [
            (lambda: installation.run("extension delete 3210 phone"), "3210 error-failed"),
            (lambda: installation.run("extension delete 3211-3212 phone"), "3211 error-failed3212 error-failed"),
            (lambda: installation.run("extension delete all"), "\n"),
            (lambda: installation.run("membergroup delete 32"), ""),
            (lambda: client.command(b"extension delete 3215 phone").decode(), f"3215 error-failed\n{PROMPT.decode()}"),
            # Numbers without a row, of which the proxy cannot say whether it holds them: each asks for itself.
            (lambda: installation.run("extension delete 3290-3291 phone"), "3290 error-failed\n3291 error-failed\n"),
        ]:
            self.assertEqual(delete(), reply)
        log = installation.log()
        self.assertIn("The proxy was not asked which of 2 numbers it holds: kamctl's database did not answer: psql: error:",
                      log)
        self.assertIn("ERROR root - Exception at deleteKamailioExt Error: kamctl rm 3210 is not known done: kamctl's database"
                      " did not answer the read-back: psql: error:", log)
        self.assertIn(f'database "{self.proxy_database}" is not currently accepting connections', log)
        self.assertNotIn("std::", log)
        kept = [str(number) for number in range(3210, 3217)]
        self.assertEqual(numbers.whole_numbers(installation), (kept, []))
        self.assertEqual(self.subscribers(), kept)

        # A create answers as its own, and a change of password or a restore answers its failure.
        self.assertEqual(installation.run("extension create 3217 phone"), "3217 phone created\n")
        self.assertIn("Exception at createKamailioExt Error: kamctl add 3217 is not known done", installation.log(True))
        self.assertEqual(installation.run("extension update 3210 pwd sip second"), "failed :3210 password sip")
        self.assertEqual(installation.run("extension update restore sipuser"), "\n")
        self.assertNotIn("second", installation.log())

        self.administer(f"ALTER DATABASE {self.proxy_database} ALLOW_CONNECTIONS true")
        self.assertTrue(self.registers("first", "3210"))
        self.assertEqual(installation.run("extension delete 3210-3216 phone"), "".join(
            f"{number} phone deleted\n" for number in range(3210, 3217)))
        self.assertEqual(self.subscribers(), [])

    def configure_kamctl(self, **changes):
        """kamctl's settings, with the changes in place of the proxy's own."""
        (self.installation.root / ".kamctlrc").write_text(KAMCTLRC.format(**self.login | changes))

    def speak_german(self):
        """The program runs with a German locale, which localedef makes in the root from the sources of `locales`."""
        locales = self.installation.root / "locales"
        locales.mkdir()
        subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", locales / "de_DE.UTF-8"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=PATIENCE)
        # Given LOCPATH, glibc's newlocale, which a library's initialiser calls, keeps a list that it never frees. The
        # sanitizer names the function that makes it by glibc's debugging symbols where they are installed, and by its
        # exported alias where they are not, as on a bare system.
        suppressions = self.installation.root / "lsan-suppressions"
        suppressions.write_text("leak:^__argz_add_sep$\nleak:^argz_add_sep$\n")
        sanitizer = ":".join(filter(None, [self.installation.environment.get("LSAN_OPTIONS"), f"suppressions={suppressions}:print_suppressions=0"]))
        self.installation.environment |= {"LANG": "de_DE.UTF-8", "LOCPATH": str(locales), "LSAN_OPTIONS": sanitizer}

    def test_a_delete_counts_only_where_kamctl_reads_the_subscriber_gone(self):
        installation = self.installation
        installation.run("extension create 3460-3461 phone")
        self.assertEqual(self.subscribers(), ["3460", "3461"])

        # kamctl's database server is not there, and its client says so in German, with no word that kamctl knows.
        self.speak_german()
        self.configure_kamctl(port=1)
        german = subprocess.run(["psql", "-h", "127.0.0.1", "-p", "1", "x"], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, env=installation.environment, timeout=PATIENCE)
        self.assertIn("Verbindungsaufbau abgelehnt", german.stdout)
        self.assertEqual(installation.run("extension delete 3460 phone"), "3460 error-failed")
        self.assertIn("kamctl rm 3460 is not known done", installation.log(True))
        self.configure_kamctl()
        self.assertTrue(self.registers("first", "3460"))
        self.assertEqual(numbers.whole_numbers(installation), (["3460", "3461"], []))

        # The connection is cut as `delete from subscriber` comes: psql says only that it was lost.
        installation.break_at("main", "delete from subscriber", delivered=False)
        self.assertEqual(installation.run("extension delete 3461 phone"), "3461 error-failed")
        self.assertIn("kamctl rm 3461 is not done: the subscriber is still there; kamctl said: ", installation.log(True))
        self.assertIn("connection to server was lost", installation.log(True))
        self.assertTrue(self.registers("first", "3461"))

        self.assertEqual(installation.run("extension delete 3460-3461 phone"), "3460 phone deleted\n3461 phone deleted\n")
        self.assertEqual(self.subscribers(), [])
        self.assertFalse(self.registers("first", "3461"))

    def test_a_read_cut_by_a_lost_connection_is_no_answer(self):
        # kamctl lets psql read the account's .psqlrc, and psql with a FETCH_COUNT prints each batch of rows as it
        # comes: a connection lost in the second batch leaves the first rows of the read, marks and all.
        installation = self.installation
        (installation.root / ".psqlrc").write_text("\\set FETCH_COUNT 10\n")
        held = [str(number) for number in range(6000, 6015)]
        self.proxy_tables.query("INSERT INTO subscriber (username, domain, ha1) VALUES "
                                + ", ".join(f"('{number}', '127.0.0.1', 'x')" for number in held))
        installation.break_in_answer("main", "trelvon-held", rows=12)
        self.assertEqual(installation.run("extension delete 6000-6020 phone"),
                         "".join(f"{number} phone not exist\n" for number in range(6000, 6021)))
        self.assertIn("The proxy was not asked which of 21 numbers it holds: kamctl's database did not answer: "
                      "server closed the connection unexpectedly", installation.log())
        self.assertEqual(self.subscribers(), [])

    def test_a_subscriber_that_is_there_already_gets_the_numbers_password(self):
        # Left by a delete that failed: kamctl's `add` leaves it as it is, and says only that it is there.
        self.kamctl("add", "3500", "stale")
        self.assertIn("already exists", self.kamctl("add", "3500", "other"))
        self.assertEqual(self.installation.run("extension create 3500 phone"), "3500 phone created\n")
        self.assertTrue(self.registers("first", "3500"))
        self.assertFalse(self.registers("stale", "3500"))

        # The row holds a password that the proxy does not, as after a change whose proxy step failed. The restore's
        # DELETE of the main database does not reach the proxy's own.
        self.kamctl("passwd", "3500", "old")
        self.assertEqual(self.installation.run("extension update restore sipuser"), " restored Sip User successfully\n")
        self.assertTrue(self.registers("first", "3500"))
        self.assertFalse(self.registers("old", "3500"))

    def test_where_the_proxy_keeps_its_subscribers_in_the_main_database_too(self):
        installation = self.installation
        main = urlsplit(installation.get("jdbcUrl").removeprefix("jdbc:")).path.lstrip("/")
        installation.sql("main", "DROP TABLE subscriber")
        for tables in ("standard", "auth_db", "alias_db", "group"):
            installation.sql("main", (SCHEMA / f"{tables}-create.sql").read_text())
        self.configure_kamctl(database=main)
        digest = lambda password: hashlib.md5(f"3500:127.0.0.1:{password}".encode()).hexdigest()
        held = lambda: installation.sql("main", "SELECT ha1 FROM subscriber WHERE username = '3500'")

        self.kamctl("add", "3500", "stale")
        self.assertEqual(installation.run("extension create 3500 phone"), "3500 phone created\n")
        self.assertEqual(held(), [(digest("first"),)])
        self.kamctl("passwd", "3500", "old")
        self.assertEqual(installation.run("extension update restore sipuser"), " restored Sip User successfully\n")
        self.assertEqual(held(), [(digest("first"),)])
        self.assertEqual(installation.run("extension delete 3500 phone"), "3500 phone deleted\n")
        self.assertEqual(held(), [])

    def test_a_subscriber_of_the_name_in_another_domain_leaves_the_step_not_known_done(self):
        # As after a change of SIP_DOMAIN: the proxy checks whichever row of the name its database returns first.
        installation = self.installation
        self.assertEqual(installation.run("extension create 3540 phone"), "3540 phone created\n")
        self.proxy_tables.query("INSERT INTO subscriber (username, domain, ha1) VALUES ('3540', 'old.test', 'x'),"
                                " ('3541', 'old.test', 'x')")
        # A create is taken back whole, but for the other domain's subscriber, which was there before it.
        self.assertEqual(installation.run("extension create 3541 phone"), "error-failed")
        self.assertIn("kamctl add 3541 is not known done: the proxy holds 2 subscribers of the name, of which it may"
                      " check any: 3541@", installation.log(True))
        self.assertIn("3541@old.test", installation.log(True))
        self.assertEqual(numbers.whole_numbers(installation), (["3540"], []))
        self.assertEqual(self.proxy_tables.query("SELECT domain FROM subscriber WHERE username = '3541'"),
                         [("old.test",)])
        self.assertEqual(installation.run("extension update 3540 pwd sip second"), "failed :3540 password sip")
        self.assertIn("kamctl passwd 3540 is not known done", installation.log(True))
        self.assertNotIn("second", installation.log())

    def test_failure_words_in_the_domain_or_the_password_are_no_failure(self):
        domain = "PBX.TERRORBIRD.TEST"
        self.configure_kamctl(domain=domain)
        self.assertEqual(self.installation.run("extension create 1001 phone"), "1001 phone created\n")
        for password in ("xERRORx", "error:FATAL:"):
            self.assertEqual(self.installation.run(f"extension update 1001 pwd sip {password}"),
                             "\n1001 :Update sip Password Sucessfully")
            digest = hashlib.md5(f"1001:{domain}:{password}".encode()).hexdigest()
            self.assertEqual(self.proxy_tables.query("SELECT domain, ha1 FROM subscriber"), [(domain, digest)])
        self.assertNotIn("ERROR root", self.installation.log())

    def test_a_password_that_kamctl_would_split_or_expand_is_refused_before_anything_changes(self):
        installation = self.installation
        # kamctl's shell would expand these against the folder that it runs in.
        (installation.root / "Abc").touch()
        installation.set("extsippassword", "open sesame")
        self.assertEqual(installation.run("extension create 3470 phone"), "error-failed")
        self.assertIn("the SIP password of 3470 holds a blank", installation.log(True))
        self.assertEqual((numbers.whole_numbers(installation), self.subscribers()), (([], []), []))

        installation.set("extsippassword", "first")
        installation.run("extension create 3470 phone")
        for password, named in (("****", "'*'"), ("Ab?", "'?'"), ("[A]bc", "'['")):
            self.assertEqual(installation.run(f"extension update 3470 pwd sip {password}"),
                             f"failed :3470 password sip: the SIP password of 3470 holds {named}, which the proxy's"
                             " kamctl would split or expand; it may hold no blank, '*', '?' or '['")
        self.assertTrue(self.registers("first", "3470"))
        self.assertFalse(self.registers("Abc", "3470"))
