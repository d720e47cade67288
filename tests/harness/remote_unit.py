"""A remote line unit on port 22, played by the stand-in of that name."""

import base64
import secrets
import subprocess

from . import sandbox
from .failure import Failure
from .network import Listener, hear_nothing


def _with_another_key(known_hosts_line):
    host, algorithm, key = known_hosts_line.split()
    other = base64.b64decode(key)[:-32] + secrets.token_bytes(32)
    return f"{host} {algorithm} {base64.b64encode(other).decode()}\n"


class RemoteUnit:
    """Gives the installation the unit's account, and known hosts in which its key is known, unknown or changed.
    A silent unit is one that has stopped: its port accepts, and nothing ever answers. A greeting delay, in seconds,
    makes its shell prompt that much after the login; "never", a shell that prompts never; "mute", one that prompts and
    then answers no command."""

    def __init__(self, installation, key="known", silent=False, greeting_delay=0):
        user, password = "operator", secrets.token_hex(8)
        known_hosts = installation.root / "etc/zentrova/conf/known_hosts"
        self._process = self._silent = None
        if silent:
            self._silent = Listener(22, hear_nothing)
            self._use(installation, user, password, known_hosts)
            return
        self._process = subprocess.Popen(
            [sandbox.BUILD / "remote_unit", "22", installation.root / "var/unit.key", user, password, known_hosts]
            + [greeting_delay if greeting_delay in ("never", "mute") else str(round(greeting_delay * 1000))],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            env=installation.environment,
        )
        if self._process.stdout.readline() != b"ready\n":
            self.stop()
            raise Failure("the remote unit did not start")
        line = known_hosts.read_text()
        known_hosts.write_text({"known": line, "unknown": "", "changed": _with_another_key(line)}[key])
        self._use(installation, user, password, known_hosts)

    @staticmethod
    def _use(installation, user, password, known_hosts):
        installation.set("rsuuser", user)
        installation.set("rsupassword", password)
        installation.set("rsuknownhosts", known_hosts)

    def stop(self):
        if self._silent:
            self._silent.stop()
            return
        with self._process:
            self._process.kill()
