"""Several clients at once on the TCP server. scripts/test also runs this under ThreadSanitizer."""

import unittest
from concurrent.futures import ThreadPoolExecutor

from harness import Installation, network, wait_until
from harness.tcp_client import PROMPT, Client

CLIENTS = 3


class ThreadsTest(unittest.TestCase):
    def test_clients_get_their_own_replies(self):
        installation = self.enterContext(Installation(private_network=True))
        for key, value in [("tcploginuser", "admin"), ("tcploginpassword", "Sesame"), ("syncsm", "1")]:
            installation.set(key, value)
        installation.serve("statemachine")
        installation.start("trelvon")
        wait_until(lambda: network.is_listening(9001), "the server")
        clients = [Client().log_in() for _ in range(CLIENTS)]

        def work(index):
            client = clients[index]
            with client.socket:
                for number in range(1000 * (index + 1), 1000 * (index + 1) + 5):
                    for line, expected in [
                        (f"extension create {number} phone", f"{number}"),
                        (f"extension update {number} pwd sip secret{number}", "Password Sucessfully"),
                        (f"extension update {number} ringtime {index}", f"ringtime= {index} updated successfully"),
                        (f"conference create {number}", f"Number: {number} Type: phone already in use"),
                        (f"extension delete {number} phone", f"{number}"),
                        (f"conference create {number}", f"conference ->{number} define"),
                    ]:
                        reply = client.command(line.encode())
                        self.assertIn(expected.encode(), reply, line)
                        self.assertTrue(reply.endswith(PROMPT), line)

        with ThreadPoolExecutor(CLIENTS) as pool:
            list(pool.map(work, range(CLIENTS)))
        self.assertNotIn("secret", installation.log())
