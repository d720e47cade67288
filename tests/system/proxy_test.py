"""A real SIP client registers with a real Kamailio, whose subscribers the program keeps through the real kamctl."""

import subprocess
import unittest
from pathlib import Path
from urllib.parse import urlsplit

from harness import Installation, wait_until
from harness.failure import PATIENCE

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

KAMCTLRC = """SIP_DOMAIN=127.0.0.1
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
        installation.sql("main", "DROP TABLE subscriber")
        for tables in ("standard", "auth_db", "alias_db", "group"):
            installation.sql("main", (SCHEMA / f"{tables}-create.sql").read_text())

        address = urlsplit(installation.get("jdbcUrl").removeprefix("jdbc:"))
        login = {"user": installation.get("jdbcuser"), "password": installation.get("jdbcpassword")}
        login |= {"port": address.port, "database": address.path[1:]}
        (installation.root / ".kamctlrc").write_text(KAMCTLRC.format(**login))
        config = installation.root / "kamailio.cfg"
        config.write_text(PROXY_CONFIG.format(**login))
        arguments = ["/usr/sbin/kamailio", "-DD", "-E", "-f", config, "-Y", installation.root]
        proxy = self.enterContext(subprocess.Popen(arguments))
        self.addCleanup(proxy.terminate)
        wait_until(lambda: ":13C4 " in Path("/proc/thread-self/net/udp").read_text(), "the proxy on port 5060")

    def registers(self, password):
        arguments = ["sipsak", "-vv", "-U", "-H", "127.0.0.1", "-s", "sip:1001@127.0.0.1", "-u", "1001", "-a", password]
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
        self.assertIn("non-existent user", subprocess.run(
            ["/usr/sbin/kamctl", "rm", "1002"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
            cwd=self.installation.root, env=self.installation.environment, timeout=PATIENCE).stdout)
        self.assertEqual(self.installation.sql("main", "SELECT extension FROM pbx.extensions WHERE extension = '1002'"), [])
