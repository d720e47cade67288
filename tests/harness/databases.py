"""Throw-away databases on the sandbox's servers, with the schema and sample rows that db/ holds now."""

import re
import subprocess
from contextlib import closing

from . import sandbox
from .failure import run_tool
from .postgres import Connection

_DB = sandbox.CHECKOUT / "db"


def _samples(kind):
    path = _DB / "samples" / f"{kind}.sql"
    return path.read_text() if path.exists() else ""


def _administer(*statements):
    with closing(Connection("postgres")) as server:
        for statement in statements:
            server.query(statement)


def _template(kind):
    """The database that the copies of one kind are made from. It is named after its files, so it is never stale."""
    schema = [path.read_text() for path in [_DB / "load", *sorted((_DB / kind).rglob("*.sql"))]]
    name = f"template_{kind}_{sandbox.fingerprint(schema, _samples(kind))}"

    def load(_):
        _administer(f"DROP DATABASE IF EXISTS {name}", f"CREATE DATABASE {name}")
        env = sandbox.environment()
        client = ["-h", env["SANDBOX_PG_SOCKET"].rpartition("/")[0], "-d", name]
        run_tool(_DB / "load", kind, *client, env=env)
        run_tool("psql", "-X", "-v", "ON_ERROR_STOP=1", *client, input=_samples(kind), env=env)
        # One stray connection to a template would make every copy fail.
        _administer(f"ALTER DATABASE {name} ALLOW_CONNECTIONS false")

    sandbox.made_once(name, load)
    return name


class PostgresDatabase:
    scheme = "jdbc:postgresql"

    def __init__(self, kind, name):
        self.name = name
        self.port = int(sandbox.environment()["PGPORT"])
        self.socket = sandbox.environment()["SANDBOX_PG_SOCKET"]
        self._kind = kind
        self._connection = None

    def create(self):
        _administer(f"CREATE DATABASE {self.name} TEMPLATE {_template(self._kind)}")

    def query(self, statements):
        self._connection = self._connection or Connection(self.name)
        return self._connection.query(statements)

    def drop(self):
        if self._connection:
            self._connection.close()
        _administer(f"DROP DATABASE IF EXISTS {self.name} WITH (FORCE)")


class MysqlDatabase:
    scheme = "jdbc:mysql"

    def __init__(self, kind, name):
        env = sandbox.environment()
        self.name = name
        self.port = int(env["SANDBOX_MYSQL_PORT"])
        self.socket = env["SANDBOX_MYSQL_SOCKET"]
        self._kind = kind
        self._login = ["--no-defaults", f"--socket={self.socket}", f"--user={env['SANDBOX_MYSQL_USER']}"]

    def create(self):
        self._run(f"CREATE DATABASE {self.name}")
        run_tool(_DB / "load", self._kind, *self._login, self.name, env=sandbox.environment())
        self.query(_samples(self._kind))

    def query(self, statements):
        lines = self._run(statements, self.name).split("\n")[:-1]
        return [tuple(map(self._cell, line.split("\t"))) for line in lines]

    def drop(self):
        self._run(f"DROP DATABASE IF EXISTS {self.name}")

    def client(self):
        """A client of its own that reads statements from its standard input and prints their rows."""
        options = ["--batch", "--skip-column-names", "--unbuffered"]
        command = ["mariadb", *self._login, *options, self.name]
        return subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=sandbox.environment())

    def _run(self, statements, *database):
        options = ["--batch", "--skip-column-names", "--default-character-set=utf8mb4"]
        return run_tool("mariadb", *self._login, *options, *database, input=statements, env=sandbox.environment())

    @staticmethod
    def _cell(printed):
        escapes = {"n": "\n", "t": "\t", "0": "\0", "\\": "\\"}
        return None if printed == "NULL" else re.sub(r"\\([nt0\\])", lambda match: escapes[match[1]], printed)
