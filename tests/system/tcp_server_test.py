"""The TCP dialogue, byte for byte. The server takes one client in two seconds, so each connection does several things."""

import signal
import socket
import struct
import time
import unittest
from pathlib import Path

from harness import Installation, network, numbers, wait_until
from harness.failure import PATIENCE
from harness.tcp_client import PROMPT, Client

ASK_USER = b"Enter User Name: \n"
ASK_PASSWORD = b"Enter secret password:\n"
REFUSAL = b"Error: invalid userName and Password\n"


class TcpServerTest(unittest.TestCase):
    def setUp(self):
        self.installation = self.enterContext(Installation(private_network=True))
        self.installation.set("tcploginuser", "admin")
        self.installation.set("tcploginpassword", "Sesame")

    def start(self, **options):
        server = self.installation.start("Trelvon", "ignored", **options)
        wait_until(lambda: network.is_listening(9001), "the server")
        return server

    def connect(self):
        client = Client()
        self.addCleanup(client.socket.close)
        return client

    def test_holds_from_its_start_the_libraries_that_its_commands_may_need(self):
        """So that a package upgrade which replaces them while it runs leaves it with those of its own version."""
        server = self.start()
        loaded = {line.split("/")[-1] for line in Path(f"/proc/{server.pid}/maps").read_text().splitlines()}
        self.assertLessEqual({"http.so", "mysql.so", "ssh.so"}, loaded)

    def test_a_whole_session(self):
        self.start()
        client = self.connect()
        greeting = client.read_through(ASK_USER).split(b"\n")
        self.assertEqual(greeting[:3], [b"\t\t\t\t    \t\t\t\t\t\t   ", b"-" * 46, b"-" * 46])
        self.assertEqual([len(line) for line in greeting[3:15]], [45] * 5 + [46, 46, 0, 45, 48, 45, 45])
        self.assertEqual(
            b"\n".join(greeting[15:]),
            b"*   COMMAND LINE CLI FOR ODRA IPPBX SYSTEM  *\n*     *****   DEB VERSION :8.98.87    *****   *\n" + PROMPT + ASK_USER,
        )

        client.send(b"admin\nsesame\nADMIN\r\nSesame\r")
        self.assertEqual(
            client.read_through(b"ADMIN\n"), ASK_PASSWORD + REFUSAL + ASK_USER + ASK_PASSWORD + b"connected to ADMIN\n"
        )
        client.send(b"\n")  # the second half of a line end, not an empty line
        for line, reply in [
            (b"api update F1 apiname x", b"api updated with apiname: x "),
            (b"", b""),
            (b"pri read \xff\0 pwd hunter22", b"read-pri\tpri read \xff\0 pwd hunter22"),
        ]:
            self.assertEqual(client.command(line), reply + b"\n" + PROMPT)
        self.assertTrue(client.command(b" bye").startswith(b"Invalid command use:"))
        client.send(b"/EXIT\n")
        self.assertEqual(client.rest(), b"")
        self.assertNotRegex(self.installation.log(), "(?i)hunter22|sesame")

    def test_the_logo_and_three_refused_logins(self):
        self.installation.set("tcploginpassword", "")
        (self.installation.root / "etc/zentrova/logo.dp").write_bytes(b"Our\r\nexchange")
        package_query = self.installation.root / "usr/bin/dpkg-query"
        package_query.write_text("#!/bin/sh\necho '||/ Name Version'; echo \"ii  $2  4.2-1  amd64\"\n")
        package_query.chmod(0o755)
        self.start()
        client = self.connect()
        client.send(b"admin\n\n" * 3 + b"system bookmark\n")
        footer = b" " * 23 + b"DEB VERSION :4.2-1" + b" " * 18 + b"\n" + b"_" * 65 + b"\n\n"
        self.assertEqual(client.rest(), b"Our\nexchange\n" + footer + PROMPT + (ASK_USER + ASK_PASSWORD + REFUSAL) * 3)
        self.assertEqual(self.installation.calls(), [])

    def test_no_client_disturbs_another(self):
        self.installation.set("cliservice", "TRUE")
        errors = self.installation.root / "errors"
        self.start(stderr=self.enterContext(errors.open("wb")))
        steady = self.connect().log_in()

        vanishing = self.connect().log_in()
        vanishing.send(b"api read list\n" * 50)
        vanishing.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        vanishing.socket.close()

        endless = self.connect()
        endless.read_through(ASK_USER)
        endless.send(b"x" * (2**20 + 1))
        self.assertEqual(endless.rest(), b"")

        wait_until(lambda: errors.read_text() == "Problem with Communication Server\n" * 2, "both complaints")
        self.assertEqual(steady.command(b"api update F1 apiname x"), b"\n" + PROMPT)
        self.assertEqual(self.installation.queue(), [("N", "api update F1 apiname x")])

    def test_a_stop_ends_the_command_at_hand_at_its_number(self):
        made = []
        for first, stop in [(1000, signal.SIGTERM), (2000, signal.SIGINT), (3000, signal.SIGHUP)]:
            with self.subTest(signal=stop.name):
                server = self.start()
                idle = self.connect().log_in()
                busy = self.connect().log_in()
                numbers.hold(self.installation, first + 5)
                busy.send(f"extension create {first}-{first + 19} phone\n".encode())
                numbers.await_a_command_at_a_held_number(self.installation)
                server.send_signal(stop)
                stopping = time.monotonic()
                self.assertEqual(server.wait(PATIENCE), 0)
                # Neither the wait for the number, nor the wait for a client, nor the pause after one is waited out.
                self.assertLess(time.monotonic() - stopping, 3)
                numbers.release(self.installation)
                done = range(first, first + 5)
                self.assertEqual(
                    busy.rest(), b"".join(b"%d phone created\n" % number for number in done) + b"error-failed\n" + PROMPT
                )
                self.assertEqual(idle.rest(), b"")
                self.assertFalse(network.is_listening(9001))
                made += [str(number) for number in done]
                self.assertEqual(numbers.whole_numbers(self.installation), (made, []))

    def test_the_port_is_taken(self):
        with socket.create_server(("127.0.0.1", 9001)):
            self.assertEqual(self.start().wait(PATIENCE), 1)
        self.assertIn("Could not listen on port: 9001.", self.installation.log())
