"""A network of the test's own, where the peers' fixed ports are free and nobody else's calls arrive."""

import ctypes
import fcntl
import os
import socket
import struct
import threading
from contextlib import suppress
from pathlib import Path

from .failure import PATIENCE, Failure

_CLONE_NEWUSER, _CLONE_NEWNET = 0x10000000, 0x40000000
_SIOCSIFFLAGS, _IFF_UP = 0x8914, 0x1

_private = False


def is_private():
    return _private


def make_private():
    """Moves this process for good into a network that has only a loopback interface."""
    global _private
    if _private:
        return
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(_CLONE_NEWNET) != 0:
        # Without the right to do so, be root of a user namespace: that also opens ports 22 and 443.
        user, group = os.geteuid(), os.getegid()
        if libc.unshare(_CLONE_NEWUSER | _CLONE_NEWNET) != 0:
            raise Failure(
                f"this test needs a network namespace, and none could be made ({os.strerror(ctypes.get_errno())})."
                " Run it as root with CAP_SYS_ADMIN, or as a user where user namespaces are allowed"
                " (sysctl user.max_user_namespaces above 0, and kernel.unprivileged_userns_clone=1 where it exists)."
                " A container or chroot that forbids both cannot run it: run the tests outside it"
            )
        Path("/proc/self/setgroups").write_text("deny")
        Path("/proc/self/uid_map").write_text(f"0 {user} 1")
        Path("/proc/self/gid_map").write_text(f"0 {group} 1")
    with socket.socket() as control:
        fcntl.ioctl(control, _SIOCSIFFLAGS, struct.pack("16sH22x", b"lo", _IFF_UP))
    _private = True


def is_listening(port):
    """Whether a TCP server of this network listens on the port. It is not disturbed by the question."""
    rows = (line.split() for line in Path("/proc/thread-self/net/tcp").read_text().splitlines()[1:])
    return any(row[1].endswith(f":{port:04X}") and row[3] == "0A" for row in rows)


class _Break:
    """Between the two directions of a relayed connection: whether the server's answers are lost, and whether it has
    answered since the last statement was passed on."""

    def __init__(self):
        self.lost = False
        self.answered = threading.Event()
        # How many more of the server's data rows go to the client before the connection breaks; None: all.
        self.rows_left = None


def _rows_within(answer, breaking):
    """The whole messages of the server's answer that may go to the client, as long as rows are left, and the rest."""
    sent = 0
    while len(answer) - sent >= 5 and breaking.rows_left > 0:
        kind = answer[sent : sent + 1]
        (length,) = struct.unpack("!I", answer[sent + 1 : sent + 5])
        if len(answer) - sent < 1 + length:
            break
        sent += 1 + length
        if kind == b"D":
            breaking.rows_left -= 1
    return answer[:sent], answer[sent:]


def _runs(data):
    """Whether a PostgreSQL client's messages carry out a statement: a simple query, or the execution of a prepared
    one."""
    while len(data) >= 5:
        if data[:1] in (b"Q", b"E"):
            return True
        data = data[1 + struct.unpack("!I", data[1:5])[0]:]
    return False


def in_background(function, *arguments):
    thread = threading.Thread(target=function, args=arguments, daemon=True)
    thread.start()
    return thread


def _hang_up(connection):
    with suppress(OSError):
        connection.shutdown(socket.SHUT_RDWR)


def hear_nothing(client):
    """Serves a connection as a stopped server whose port still accepts: takes all that comes, and answers nothing."""
    with suppress(OSError):
        while client.recv(65536):
            pass


class Listener:
    """Serves each connection to a loopback port on a thread of its own, with serve(connection)."""

    def __init__(self, port, serve):
        self._serve = serve
        self._connections = set()
        self._socket = socket.create_server(("127.0.0.1", port))
        self.port = self._socket.getsockname()[1]
        self._acceptor = in_background(self._accept)

    def stop(self):
        """Frees the port and breaks the open connections."""
        _hang_up(self._socket)
        self._acceptor.join()
        self._socket.close()
        self.hang_up()

    def hang_up(self):
        """Breaks the open connections, and goes on accepting new ones."""
        for connection in self._connections.copy():
            _hang_up(connection)

    def _accept(self):
        with suppress(OSError):
            while True:
                connection, _ = self._socket.accept()
                self._connections.add(connection)
                in_background(self._attend, connection)

    def _attend(self, connection):
        with connection, suppress(OSError):
            connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            self._serve(connection)
        self._connections.discard(connection)


class Relay:
    """Brings a database server into the private network: a loopback port that leads to its Unix socket."""

    def __init__(self, path, postgres=True):
        self._path = path
        self._postgres = postgres
        self._break_at = None
        self._passes = 0
        self._break_in_answer = None
        self._hold_at = None
        self._held = threading.Event()
        self._going = threading.Event()
        self._silent = False
        self._silent_at = None
        self._listener = Listener(0, self._join)
        self.port = self._listener.port

    def cut(self):
        self._listener.stop()

    def break_connections(self):
        """Breaks the open connections at the relay, so that the server learns of it only when it next writes."""
        self._listener.hang_up()

    def break_at(self, text, delivered, after=0):
        """Once a client sends the text, after that many messages that held it, breaks its connection. When delivered,
        what it sent is passed on first: the server carries out what it was asked, and only its answer is lost."""
        self._passes = after
        self._break_at = text.encode(), delivered

    def break_in_answer(self, text, rows):
        """Once a client sends the text, passes on that many rows of what the server answers it from then on, and
        breaks the connection before the next: as psql sees it, whether it reads them through a cursor (15) or in
        chunks (17), a connection lost in the middle of a read that it has begun to print."""
        self._break_in_answer = text.encode(), rows

    def hold_at(self, text):
        """Holds the next client message that holds the text, before the server gets it, until let_go()."""
        self._held.clear()
        self._going.clear()
        self._hold_at = text.encode()

    def holds(self):
        """Whether a message is held, or was held and let go."""
        return self._held.is_set()

    def let_go(self):
        self._hold_at = None
        self._going.set()

    def silence(self):
        """As a server that is stopped: the port goes on accepting, and neither a new connection nor an open one hears
        anything again, whatever it sends."""
        self._silent = True

    def is_silent(self):
        return self._silent

    def silence_at(self, text):
        """The same from the moment a client sends a message that holds the text, which the server does not get."""
        self._silent_at = text.encode()

    def restore(self):
        self.cut()
        self._silent = False
        self._silent_at = None
        self._listener = Listener(self.port, self._join)

    def _join(self, client):
        if self._silent:
            hear_nothing(client)
            return
        with socket.socket(socket.AF_UNIX) as server:
            server.connect(self._path)
            breaking = _Break()
            answers = in_background(self._answer, server, client, breaking)
            self._ask(client, server, breaking)
            answers.join()

    def _ask(self, client, server, breaking):
        """Passes the client's messages on, until it sends the text to break at."""
        with suppress(OSError):
            delivering = False
            while data := client.recv(65536):
                if self._silent_at and self._silent_at in data:
                    self._silent_at = None
                    self._silent = True
                if self._silent:
                    continue
                if self._break_in_answer and self._break_in_answer[0] in data:
                    breaking.rows_left = self._break_in_answer[1]
                    self._break_in_answer = None
                if self._hold_at and self._hold_at in data:
                    self._hold_at = None
                    self._held.set()
                    self._going.wait(PATIENCE)
                if not delivering and not (self._break_at and self._break_at[0] in data and self._passed()):
                    server.sendall(data)
                    continue
                if self._break_at[1]:
                    # A statement that the client prepares first is carried out by the message that follows. A server
                    # that finds the connection broken while it carries out a statement gives it up, so the break
                    # reaches it only once it has answered, and that answer is lost.
                    breaking.lost = not self._postgres or _runs(data)
                    breaking.answered.clear()
                    server.sendall(data)
                    breaking.answered.wait(PATIENCE)
                    delivering = not breaking.lost
                    if delivering:
                        continue
                _hang_up(client)
                self._break_at = None
                break
        _hang_up(server)

    def _passed(self):
        """Whether the messages that hold the text to break at have all gone by; if not, one more goes."""
        self._passes -= 1
        return self._passes < 0

    def _answer(self, server, client, breaking):
        with suppress(OSError):
            unsent = b""
            while data := server.recv(65536):
                if breaking.rows_left is not None:
                    unsent += data
                    data, unsent = _rows_within(unsent, breaking)
                if not breaking.lost and not self._silent:
                    client.sendall(data)
                if breaking.rows_left == 0:
                    break
                breaking.answered.set()
        _hang_up(client)
