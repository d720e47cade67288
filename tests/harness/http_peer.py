"""The HTTP and HTTPS services that the program calls."""

import http.client
import ssl

from . import sandbox
from .failure import decode, run_tool
from .network import Listener

# Name: port, and whether it speaks HTTPS. Only the NMS has no fixed port.
SERVICES = {"statemachine": (8989, False), "ims": (8996, False), "realtime": (443, True), "nms": (8443, True)}


def certificates():
    """A folder with authority.pem and the servers' trusted.pem, untrusted.pem and misnamed.pem, each with its .key."""

    def make(folder):
        def issue(name, *options):
            key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-noenc", "-keyout", f"{name}.key"]
            subject = ["-subj", f"/CN=trelvon test {name}", "-days", "3650"]
            run_tool("openssl", "req", "-x509", *key, *subject, "-out", f"{name}.pem", *options, cwd=folder)

        signed = ["-CA", "authority.pem", "-CAkey", "authority.key", "-addext", "basicConstraints=CA:FALSE"]
        loopback = ["-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"]
        issue("authority")
        issue("trusted", *signed, *loopback)
        issue("untrusted", *loopback)
        issue("misnamed", *signed, "-addext", "subjectAltName=DNS:elsewhere.invalid")

    return sandbox.made_once("certificates", make)


class HttpPeer:
    """Passes `http METHOD path [Header: value]... body` to record() and answers with the status, if there is one."""

    def __init__(self, name, record, status=200, certificate="trusted", headers=()):
        port, secure = SERVICES[name]
        self.url = f"{'https' if secure else 'http'}://127.0.0.1:{port}"
        self._record = record
        self._status = status
        self._headers = headers
        self._tls = None
        if secure:
            self._tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self._tls.load_cert_chain(certificates() / f"{certificate}.pem", certificates() / f"{certificate}.key")
        self._listener = Listener(port, self._serve)

    def stop(self):
        self._listener.stop()

    def _serve(self, connection):
        # A duplicate, as TLS takes its socket over and the listener must still be able to hang up.
        with self._tls.wrap_socket(connection.dup(), server_side=True) if self._tls else connection.dup() as stream:
            with stream.makefile("rb") as request:
                self._answer(request, stream)

    def _answer(self, request, stream):
        first_line = decode(request.readline())
        if not first_line:
            return
        headers = http.client.parse_headers(request)
        body = decode(request.read(int(headers.get("Content-Length", 0))))
        shown = [f"[{name}: {value}]" for name in self._headers for value in headers.get_all(name, ["absent"])]
        self._record(" ".join(filter(None, ["http", first_line.rpartition(" ")[0], *shown, body])))
        if self._status is None:
            request.read()
        else:
            stream.sendall(f"HTTP/1.1 {self._status} Status\r\nContent-Length: 0\r\nConnection: close\r\n\r\n".encode())
