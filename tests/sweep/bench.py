"""An installation that takes commands down one TCP session, and can take back what they did."""

import os
import socket
from dataclasses import dataclass
from pathlib import Path

from harness import Failure, network, wait_until
from harness.failure import PATIENCE, decode, encode
from harness.installation import SETTINGS_FILES

_PORT = 9001
_PROMPT = b"[ODRA-KMPT]# "
_JOURNALLED = ("main", "apps", "users")
_KEPT_BY_TOOLS = ("etc/passwd", "usr/bin", "var/log", "var/lib", "var/standins")
_MARK = "DELETE FROM undo.journal; DELETE FROM undo.counters; INSERT INTO undo.counters TABLE undo.counters_now"
_REWIND = "SELECT setval(counter, value, is_called) FROM (TABLE undo.counters EXCEPT TABLE undo.counters_now) AS moved"


@dataclass
class Effects:
    reply: str
    tables: list  # one entry for each changed row
    files: dict  # path: new content, or None
    calls: list
    log: str


class Bench:
    def __init__(self, installation):
        self.installation = installation
        self._server = self._client = None
        self._files = {}
        installation.set("tcploginuser", "sweep")
        installation.set("tcploginpassword", "sweep")
        for kind in _JOURNALLED:
            installation.sql(kind, Path(__file__).with_name("undo.sql").read_text())

    def hang_up(self):
        """The next command starts a new server, which reads the settings anew."""
        if self._server:
            self._client.close()
            self._server.kill()
            self._server.wait()
            self._server = None

    def send(self, line):
        if "\n" in line or "\r" in line:
            return self.installation.run(line)
        if not self._server:
            self._server = self.installation.start("Trelvon")
            wait_until(lambda: network.is_listening(_PORT), "the server")
            self._client = socket.create_connection(("127.0.0.1", _PORT), timeout=2 * PATIENCE)
            self._exchange("sweep\nsweep", b"connected to sweep\n")
        return self._exchange(line, b"\n" + _PROMPT)

    def mark(self):
        """Makes the present state the one that try_out() returns to."""
        for kind in _JOURNALLED:
            self.installation.sql(kind, _MARK)
        self._files = self._read_files()
        self._take_records()

    def try_out(self, line, queued=False):
        reply = self._enqueue(line) if queued else self.send(line)
        rows = [row for kind in _JOURNALLED for row in self.installation.sql(kind, "SELECT undo.take_back()")]
        return Effects(reply, [table for table, in rows], self._restore_files(), *self._take_records())

    def rewind_counters(self):
        """Gives back the ids that the tries since mark() have used up."""
        for kind in _JOURNALLED:
            self.installation.sql(kind, _REWIND)

    def _enqueue(self, line):
        settings = self.installation.root / SETTINGS_FILES["app.config"]
        try:
            return self.installation.run(line, queued=True)
        finally:
            settings.write_bytes(self._files[settings])  # Setting the flag and clearing it moves its line.

    def _exchange(self, line, end):
        received = b""
        try:
            self._client.sendall(encode(line + "\n"))
            while not received.endswith(end):
                if not (data := self._client.recv(1 << 20)):
                    raise ConnectionError("the server hung up")
                received += data
        except OSError as error:
            self.hang_up()
            raise Failure(f"no reply: {error}") from None
        return decode(received.removesuffix(end))

    def _take_records(self):
        log = self.installation.log()
        for path in (self.installation.root / "var/log/zentrova").iterdir():
            os.truncate(path, 0)
        return self.installation.calls(), log

    def _read_files(self):
        root = self.installation.root
        skipped = {str(root / name) for name in _KEPT_BY_TOOLS}
        files = {}
        for folder, folders, names in os.walk(root):
            folders[:] = [name for name in folders if f"{folder}/{name}" not in skipped]
            files |= {(path := Path(folder, name)): path.read_bytes() for name in names if f"{folder}/{name}" not in skipped}
        return files

    def _restore_files(self):
        now = self._read_files()
        changed = {path: now.get(path) for path in now | self._files if now.get(path) != self._files.get(path)}
        for path in changed:
            if path in self._files:
                path.write_bytes(self._files[path])
            else:
                path.unlink()
        return changed
