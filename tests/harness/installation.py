"""A private installation for one test."""

import hashlib
import os
import re
import shutil
import subprocess
import tempfile
import time
import uuid
from contextlib import ExitStack

from . import network, sandbox
from .databases import MysqlDatabase, PostgresDatabase
from .failure import PATIENCE, Failure, decode, encode, run_tool, wait_until
from .http_peer import HttpPeer, certificates
from .postgres import Connection
from .remote_unit import RemoteUnit
from .settings import SettingsFile

SETTINGS_FILES = {
    "app.config": "etc/zentrova/conf/app.config",
    "default.config": "etc/zentrova/conf/default.config",
    "tavro": "etc/default/tavro",
    "callserver.manager.conf": "etc/zentrovacom/callserver.manager.conf",
}

# Kind: its class, and the settings that hold its address.
DATABASES = {
    "main": (PostgresDatabase, ["jdbcUrl", "catalogueurl"]),
    "apps": (PostgresDatabase, ["tavroappsurl"]),
    "users": (PostgresDatabase, ["userUrl"]),
    "hss": (MysqlDatabase, ["hssdburl"]),
}

# What the program reads as the server's run (lost_commits.h's TransactionId) made to change on request, as a crash
# recovery changes it, in one database of this installation and not on the shared server: its sessions find the
# statistics' reset time in a view of their own, shifted by the test.
_RECOVERIES = """
    CREATE SCHEMA recoveries;
    CREATE TABLE recoveries.shift (since interval);
    INSERT INTO recoveries.shift VALUES ('0 s');
    CREATE VIEW recoveries.pg_stat_archiver AS
        SELECT coalesce(archiver.stats_reset, 'epoch') + shift.since AS stats_reset
        FROM pg_catalog.pg_stat_archiver AS archiver, recoveries.shift;
    DO $$ BEGIN
        EXECUTE format('ALTER DATABASE %I SET search_path = recoveries, pg_catalog, "$user", public', current_database());
    END $$"""

_SANITIZER_REPORT = re.compile(r"\w+Sanitizer|runtime error:")


def read_text(path):
    """The file's text with its line ends as they are; empty when there is no such file."""
    return decode(path.read_bytes()) if path.exists() else ""


class Installation:
    """A TRELVON_ROOT with its own files, stand-ins and databases. Use it in a `with`, or close() it.

    hss: also make the IMS subscriber database. Otherwise the program cannot connect to one.
    private_network: needed for peers, for the TCP server's fixed port and for cutting a database off.
    """

    program = sandbox.BUILD / "trelvon"

    def __init__(self, hss=False, private_network=False):
        if private_network:
            network.make_private()
        self.root = sandbox.workspace() / f"t{uuid.uuid4().hex[:10]}"
        self.directory = self.root / "etc/freeswitch/directory/default"
        self.environment = self._make_environment()
        self._databases = {}
        self._relays = {}
        self._peers = {}
        self._calls_seen = 0
        self._last_queued = 0
        self._log_marks = {}
        with ExitStack() as self._cleanup:
            self._make_files()
            for kind in DATABASES:
                self._add_database(kind, create=hss or kind != "hss")
            self.set("cliservice", "false")
            self._cleanup = self._cleanup.pop_all()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        self._cleanup.close()

    # The program

    def run(self, line, queued=False):
        """The reply to one command, given as one argument, or as a list of the arguments that a shell makes of a line.
        Fails unless the program ends in time, with status 0 and no error output."""
        if queued:
            before = self.get("cliservice")
            self.set("cliservice", "true")
            try:
                return self.run(line)
            finally:
                self.set("cliservice", before)
        self._log_marks = {path: path.stat().st_size for path in self._log_files()}
        output = self.execute(self.program, *([line] if isinstance(line, str) else line))
        if not output.endswith("\n"):
            raise Failure(f"no line feed follows the reply {output!r}")
        return output[:-1]

    def timed_run(self, line, queued=False):
        """The reply to one command, as run gives it, and how many seconds it took."""
        started = time.monotonic()
        reply = self.run(line, queued)
        return reply, time.monotonic() - started

    def execute(self, *arguments, timeout=4 * PATIENCE):
        """The output of any program, run in the root under the same conditions as run()."""
        with self._spawn(arguments, stdout=subprocess.PIPE, stderr=subprocess.PIPE) as process:
            try:
                output, errors = map(decode, process.communicate(timeout=timeout))
            except subprocess.TimeoutExpired:
                raise Failure(f"still running after {timeout} seconds") from None
            finally:
                process.kill()
        if process.returncode != 0 or errors:
            raise Failure(f"exit status {process.returncode}\noutput:\n{output}\nerror output:\n{errors}")
        return output

    def start(self, *arguments, **options):
        """Starts the program beside the test; the options are Popen's.

        It is ended with the installation, which then fails on a sanitizer report in the error output that it kept.
        """
        errors = self._cleanup.enter_context(tempfile.TemporaryFile(dir=self.root))
        options = {"stdout": subprocess.DEVNULL, "stderr": errors} | options
        process = self._spawn([self.program, *arguments], **options)
        self._cleanup.callback(self._end, process, errors)
        return process

    # Settings and stand-ins

    def get(self, key, file="app.config"):
        return SettingsFile(self.root / SETTINGS_FILES[file]).get(key)

    def set(self, key, value, file="app.config"):
        """None removes the key."""
        SettingsFile(self.root / SETTINGS_FILES[file]).set(key, value)

    def standin(self, name, behaviour):
        """Makes a stand-in be "ok", "missing" or "down", "refuse" (a pattern may follow), "hold PATTERN",
        "linger PATTERN", "slow SECONDS PATTERN", for fs_cli "sqlfails PATTERN", or for kamctl and w3m "cut ROWS [STATUS]"."""
        behaviours = r"ok|missing|down|refuse( .+)?|(hold|linger) .+|slow [0-9.]+ .+"
        behaviours += {"fs_cli": "|sqlfails .+", "kamctl": "|cut [0-9]+( [0-9]+)?", "w3m": "|cut [0-9]+( [0-9]+)?"}.get(name, "")
        if name not in sandbox.standins() or not re.fullmatch(behaviours, behaviour):
            raise Failure(f"no such stand-in or behaviour: {name} {behaviour}")
        program, steering = self.root / "usr/bin" / name, self.root / "var/standins" / name
        program.unlink(missing_ok=True)
        steering.unlink(missing_ok=True)
        if behaviour != "missing":
            program.symlink_to(sandbox.standins()[name])
        if behaviour not in ("ok", "missing"):
            steering.write_text(behaviour + "\n")

    def held(self, name):
        """Waits until a call to a stand-in that holds ("hold PATTERN", "linger PATTERN") has come, and then returns its
        process id."""
        marker = self.root / "var/standins" / f"{name}.held"
        return int(wait_until(lambda: marker.exists() and marker.read_text(), f"a held call to {name}"))

    def is_held(self, name):
        """Whether a call to a stand-in is being held now."""
        return (self.root / "var/standins" / f"{name}.held").exists()

    def release(self, name):
        """Lets the held call go on; the stand-in holds the next call that matches."""
        (self.root / "var/standins" / f"{name}.held").unlink()

    # Databases

    def sql(self, kind, statements):
        """Runs SQL in main, apps, users or hss. Returns rows: tuples of texts, with None for null."""
        return self._databases[kind].query(statements)

    def connect(self, kind):
        """A connection of its own to main, apps or users, such as for holding a lock. The caller closes it."""
        return Connection(self._databases[kind].name)

    def hss_client(self):
        """A client of its own to hss, such as for holding a table lock: statements go to its stdin, rows come from its
        stdout. The caller ends it, by closing its stdin."""
        return self._databases["hss"].client()

    def database_down(self, kind):
        """Breaks the program's connections and refuses new ones. sql() still works."""
        self._need_private_network()
        self._relays[kind].cut()

    def database_silent(self, kind, from_statement=None):
        """Makes the database answer the program nothing, as a server that is stopped: its port accepts, and new
        connections and open ones wait for an answer that does not come. sql() still works; database_up() ends it.
        With a text, the database answers until the program's next statement that holds it, which it does not get."""
        self._need_private_network()
        if from_statement is None:
            self._relays[kind].silence()
        else:
            self._relays[kind].silence_at(from_statement)

    def is_silent(self, kind):
        """Whether the database answers the program nothing now."""
        return self._relays[kind].is_silent()

    def break_connections(self, kind):
        """Breaks the program's connections to the database, as a network would; new ones are made as before."""
        self._need_private_network()
        self._relays[kind].break_connections()

    def break_at(self, kind, text, delivered, after=0):
        """Breaks the program's connection at its next statement that holds the text, or at the one after that many
        of them. When delivered, the statement reaches the database, and only its answer is lost."""
        self._need_private_network()
        self._relays[kind].break_at(text, delivered, after)

    def break_in_answer(self, kind, text, rows):
        """Breaks the program's connection once the database has answered that many rows from the statement that holds
        the text on: a read whose first rows were printed."""
        self._need_private_network()
        self._relays[kind].break_in_answer(text, rows)

    def hold_statement(self, kind, text):
        """Holds the program's next statement to the database that holds the text, before the database gets it,
        until let_statement_go()."""
        self._need_private_network()
        self._relays[kind].hold_at(text)

    def holds_statement(self, kind):
        """Whether the statement is held, or was held and let go."""
        return self._relays[kind].holds()

    def let_statement_go(self, kind):
        self._relays[kind].let_go()

    def seen_recovering(self, kind):
        """Makes the program see the database's server as started again after a crash from now on, as a crash
        recovery resets its statistics. The first call takes effect from the program's next session."""
        if self.sql(kind, "SELECT to_regclass('recoveries.shift') IS NULL") == [("t",)]:
            self.sql(kind, _RECOVERIES)
        else:
            self.sql(kind, "UPDATE recoveries.shift SET since = since + interval '1 minute'")

    def database_up(self, kind):
        self._need_private_network()
        self._relays[kind].restore()

    # Peers

    def serve(self, name, **options):
        """Starts or replaces a peer: "unit" (see RemoteUnit) or one of the services of HttpPeer."""
        self._need_private_network()
        self.stop_serving(name)
        peer = RemoteUnit(self, **options) if name == "unit" else HttpPeer(name, self._record_call, **options)
        self._peers[name] = peer
        self._cleanup.callback(self.stop_serving, name)
        if name == "nms":
            self.set("nmsalertapiurl", peer.url, "callserver.manager.conf")

    def stop_serving(self, name):
        if peer := self._peers.pop(name, None):
            peer.stop()

    # What happened

    def calls(self):
        """The calls to stand-ins and peers since this was last asked, as lines."""
        lines = read_text(self.root / "var/log/calls").split("\n")[self._calls_seen : -1]
        self._calls_seen += len(lines)
        return lines

    def subscribers(self):
        """The subscribers that the proxy's stand-in holds: each name with its password."""
        return dict(line.split(" ", 1) for line in read_text(self.root / "var/lib/subscribers").splitlines())

    def queue(self):
        """State and plain text of the rows that the command log has gained since this was last asked."""
        rows = self.sql(
            "main",
            f"SELECT id, executed, clicommand FROM pbx.t_trelvoncommandslog WHERE id > {self._last_queued} ORDER BY id",
        )
        if rows:
            self._last_queued = int(rows[-1][0])
        return [(state, self.decipher(command)) for _, state, command in rows]

    def log(self, last_command=False):
        """The text of all log files; on request only from where the last run() began."""
        marks = self._log_marks if last_command else {}
        return "".join(decode(path.read_bytes()[marks.get(path, 0) :]) for path in self._log_files())

    def encipher(self, text):
        return self._cipher("-e", text).strip()

    def decipher(self, text):
        return self._cipher("-d", text) if text else ""

    def _cipher(self, direction, text):
        key = hashlib.sha1(encode(self.get("cipherpassphrase") or "")).hexdigest()[:32]
        return run_tool("openssl", "enc", direction, "-aes-128-ecb", "-K", key, "-base64", "-A", input=text)

    def _make_environment(self):
        """Built from nothing, so that neither a proxy nor the sandbox's PG* variables can sway the program."""
        passed_on = {name: value for name, value in os.environ.items() if name.endswith("SAN_OPTIONS")}
        return {
            "TRELVON_ROOT": str(self.root),
            "HOME": str(self.root),
            "PATH": f"{self.root}/usr/bin:{sandbox.harmless_programs()}",
            "LANG": "C.UTF-8",
            "TERM": "xterm",
            "SSL_CERT_FILE": str(certificates() / "authority.pem"),
            "UBSAN_OPTIONS": "print_stacktrace=1",
        } | passed_on

    def _make_files(self):
        self._cleanup.callback(shutil.rmtree, self.root, ignore_errors=True)
        shutil.copytree(sandbox.directory() / "etc", self.root / "etc", ignore=shutil.ignore_patterns("*.xml"))
        for folder in (self.directory, "usr/bin", "var/log/zentrova", "var/standins"):
            (self.root / folder).mkdir(parents=True, exist_ok=True)
        for name in sandbox.standins():
            self.standin(name, "ok")
        self.set("extcreationpath", f"{self.directory}/")
        self.set("rsuknownhosts", self.root / "etc/zentrova/conf/known_hosts")

    def _add_database(self, kind, create):
        database_class, keys = DATABASES[kind]
        database = self._databases[kind] = database_class(kind, f"{self.root.name}_{kind}")
        if create:
            self._cleanup.callback(database.drop)
            database.create()
        port = database.port
        if network.is_private():
            relay = self._relays[kind] = network.Relay(database.socket, postgres=kind != "hss")
            self._cleanup.callback(relay.cut)
            port = relay.port
        for key in keys:
            self.set(key, f"{database.scheme}://127.0.0.1:{port}/{database.name}")

    def _need_private_network(self):
        if not self._relays:
            raise Failure("this needs Installation(private_network=True)")

    def _spawn(self, arguments, **options):
        options = {"stdin": subprocess.DEVNULL, "cwd": self.root, "env": self.environment} | options
        return subprocess.Popen([encode(str(argument)) for argument in arguments], **options)

    @staticmethod
    def _end(process, errors):
        with process:
            process.kill()
        errors.seek(0)
        if _SANITIZER_REPORT.search(report := decode(errors.read())):
            raise Failure(report)

    def _record_call(self, line):
        with open(self.root / "var/log/calls", "ab") as calls:
            calls.write(encode(line + "\n"))

    def _log_files(self):
        # Not the name under which a writer makes a missing log: it lasts only until the log takes its place.
        logs = (self.root / "var/log/zentrova").glob("*.log*")
        return sorted(path for path in logs if not re.search(r"\.tmp[0-9]+-[0-9]+\Z", path.name))
