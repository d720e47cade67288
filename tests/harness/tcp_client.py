"""A client of the program's TCP server."""

import socket

from .failure import PATIENCE

PROMPT = b"[ODRA-KMPT]# "


class Client:
    def __init__(self):
        self.socket = socket.create_connection(("127.0.0.1", 9001), timeout=PATIENCE)
        self.send = self.socket.sendall

    def read_through(self, end):
        received = b""
        while not received.endswith(end) and (byte := self.socket.recv(1)):
            received += byte
        return received

    def rest(self):
        """All that comes until the server closes the connection."""
        return b"".join(iter(lambda: self.socket.recv(65536), b""))

    def log_in(self):
        self.send(b"admin\nSesame\n")
        self.read_through(b"connected to admin\n")
        return self

    def command(self, line):
        self.send(line + b"\n")
        return self.read_through(PROMPT)
