"""The shell, on a pseudo-terminal and with its input piped."""

import hashlib
import os
import pwd
import select
import signal
import socket
import subprocess
import termios
import time
import unittest
from pathlib import Path

from harness import Failure, Installation, wait_until
from harness.failure import PATIENCE, decode, encode

UP, ERASE_LINE = "\x1b[A", "\x15"


def green(text):
    return f"\x1b[0;92m{text}\x1b[0m\n"


def red(text):
    return f"\x1b[0;91m {text} \x1b[0m\n"


class ShellCase(unittest.TestCase):
    def setUp(self):
        self.installation = self.enterContext(Installation(private_network=True))
        self.banner = self.installation.root / "etc/zentrovacom/banner.txt"
        self.banner.unlink(missing_ok=True)
        self.user = pwd.getpwuid(os.geteuid()).pw_name
        self.prompt = f"{self.user}.callserver@{socket.gethostname()} # "

    def set_escape_password(self, password):
        for key, account in [("shellrootdigest", "root"), ("shelluserdigest", "nonroot")]:
            self.installation.set(key, hashlib.md5(encode(f"{account}:{password}")).hexdigest())

    def hold_the_switch(self):
        """Makes `switch read` wait, once its console client has started, until release() lets it answer "held"."""
        self.asked, self.released = self.installation.root / "var/asked", self.installation.root / "var/released"
        console = self.installation.root / "usr/bin/fs_cli"
        console.unlink()
        # It also ends once the installation is gone, so that it does not outlive a shell that was killed.
        console.write_text(
            f"#!/bin/sh\necho $$ >{self.asked}.new && mv {self.asked}.new {self.asked}\n"
            f"while [ -e {self.asked} ] && [ ! -e {self.released} ]; do sleep 0.02; done\necho held\n"
        )
        console.chmod(0o755)

    @staticmethod
    def wait_for_the_end_of(process_id, what):
        """A process of a group of its own is not left running without its shell."""
        status = Path(f"/proc/{process_id}/stat")
        wait_until(lambda: not status.exists() or status.read_text().split()[2] == "Z", f"the end of {what}")

    def wait_until_asked(self):
        wait_until(self.asked.exists, "the switch's console client")

    def release(self):
        self.released.touch()


class PipedTest(ShellCase):
    def pipe(self, text):
        """The exit status, the output and the error output."""
        shell = self.installation.start("commandline", stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        output, errors = map(decode, shell.communicate(encode(text), PATIENCE))
        return shell.returncode, output, errors

    def test_what_goes_to_which_stream(self):
        self.banner.write_text("Welcome\r\nCLI VERSION #version.\n")
        package_query = self.installation.root / "usr/bin/dpkg-query"
        package_query.write_text('#!/bin/sh\necho "ii  $2  4.2-1  amd64"\n')
        package_query.chmod(0o755)
        status, output, errors = self.pipe("  switch create \n\nSWITCH create\nClear\napi update F1 apiname é\nEXIT\nswitch create\n")
        start = "starting commandline......\ncommandline started\n" + green("Welcome") + green("DEB VERSION 4.2-1.")
        self.assertEqual(output, start + self.prompt * 6 + "Good Bye..\n\n\n")
        self.assertEqual(
            errors, green("notDeploy ") + red("Invalid command : SWITCH create") + red("Invalid command : Clear") + green(" ")
        )
        self.assertEqual(status, 255)
        self.assertEqual(self.installation.queue(), [("N", "api update F1 apiname é")])

    def test_no_escape_without_a_digest(self):
        for key in ("shellrootdigest", "shelluserdigest"):
            self.installation.set(key, "")
        status, _, errors = self.pipe("shell\n\n\n\nswitch create\nshell\n")
        self.assertEqual((status, errors), (255, red("Invalid password") * 3 + green("notDeploy ")))

    def test_a_power_word(self):
        status, output, _ = self.pipe("ReBoot\nswitch read status\n")
        self.assertTrue(output.endswith(self.prompt + "System rebooting..."))
        self.assertEqual((status, self.installation.calls()), (255, ["sudo /sbin/reboot"]))

    def test_an_interrupt_ends_the_input_after_its_command(self):
        self.hold_the_switch()
        shell = self.installation.start("commandline", stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        shell.stdin.write(b"switch read status\n")
        shell.stdin.flush()
        self.wait_until_asked()
        for number in (signal.SIGINT, signal.SIGQUIT):
            shell.send_signal(number)
        self.release()
        _, errors = map(decode, shell.communicate(b"pri read more\n", PATIENCE))
        self.assertEqual((shell.returncode, errors), (255, green("held\n ")))


class TerminalTest(ShellCase):
    def start(self):
        self.keyboard, self.terminal = os.openpty()
        self.addCleanup(os.close, self.keyboard)
        self.addCleanup(os.close, self.terminal)
        termios.tcsetwinsize(self.terminal, (50, 200))
        self.usual_modes = termios.tcgetattr(self.terminal)
        self.shell = self.installation.start("commandline", stdin=self.terminal, stdout=self.terminal, stderr=self.terminal)
        return self.type("", until=self.prompt)

    def type(self, keys, until):
        """What the terminal shows from now up to the given text."""
        os.write(self.keyboard, encode(keys))
        shown = b""
        while not shown.endswith(encode(until)):
            if not select.select([self.keyboard], [], [], PATIENCE)[0]:
                raise Failure(f"waited in vain for {until!r} after {shown!r}")
            shown += os.read(self.keyboard, 1).replace(b"\r", b"")
        return decode(shown)

    def enter(self, keys):
        """What is shown between the end of the input and the next prompt."""
        self.type(keys + "\r", until="\x1b[?2004l")
        return self.type("", until="\x1b[?2004h" + self.prompt).removesuffix("\x1b[?2004h" + self.prompt)

    def offered(self, typed):
        """The candidates that Tab lists."""
        shown = self.type(typed + "\t", until=self.prompt)
        self.enter(ERASE_LINE)
        return [entry.strip() for row in shown.split("\n")[1:-1] for entry in row.split("  ") if entry]

    def assert_ends_with(self, status):
        self.assertEqual(self.shell.wait(PATIENCE), status)
        self.assertEqual(termios.tcgetattr(self.terminal), self.usual_modes)

    def while_held(self, command, keys):
        """Types the keys while the held switch answers the command, and releases it."""
        self.type(command + "\r", until="\x1b[?2004l")
        self.wait_until_asked()
        os.write(self.keyboard, encode(keys))
        self.release()

    def test_completion(self):
        self.installation.sql(
            "main",
            """TRUNCATE pbx.m_commands;
            INSERT INTO pbx.m_commands VALUES ('pri', 'read', 'all'), ('pri', 'read', 'a_b'), ('extension', 'read', 'list');
            INSERT INTO pbx.m_commands VALUES ('pri', 'update', NULL, 'dial', 'on'), ('pri', 'update', NULL, 'dial', 'off');
            INSERT INTO pbx.extensions (extension, extension_type) VALUES ('1001', 'phone'), ('1002', 'phone')""",
        )
        self.start()
        own_words = ["quit", "exit", "shell", "bye", "\\q", "...", "poweroff", "reboot"]
        self.assertEqual(self.offered(""), ["extension", "pri"] + own_words)
        self.assertEqual(self.offered("extension read "), [f"extension read {word}" for word in ("list", "1001", "1002")])
        self.assertEqual(self.offered("pri update é' dial "), ["pri update é' dial off", "pri update é' dial on"])
        for keys, line in [
            ("p\tu\t7 \tof\t", "pri update 7 dial off"),
            ("pri update 7 dial \tn", "pri update 7 dial on"),
            ("pri read a_\t", "pri read a_b"),
            ("pri read %\t", "pri read %"),
            ("pri read 3 4 5 6 7 8 \t9", "pri read 3 4 5 6 7 8 9"),
        ]:
            self.assertEqual(self.enter(keys), green(f"{line.split()[1]}-pri\t{line} "))

    def test_history_keeps_no_secret(self):
        self.start()
        echo = green("read-pri\tpri read grüße ")
        self.assertEqual(self.enter("pri read grüßé\x7fe"), echo)
        self.enter("pri read pwd hunter22")
        self.enter("\x1b[200~pri read x\ruc create a b hunter22\x1b[201~")
        self.type("pri read abandoned\x03", until=self.prompt)
        self.type("pri read abandoned too\x1c", until=self.prompt)
        self.assertEqual(self.enter(UP), echo)
        self.type("\x04", until="\n")
        self.assert_ends_with(255)

    def test_a_pasted_block_is_checked_by_its_first_word(self):
        self.hold_the_switch()
        self.start()
        paste = "\x1b[200~switch create\r\nSWITCH update\n\rpri read é\n\x1b[201~"
        ran = green("notDeploy ") * 2 + green("read-pri\tpri read é ")
        self.assertEqual(self.enter(paste), ran)
        # Before the editor takes the keyboard, the terminal is in the mode that a running command has.
        self.while_held("switch read status", paste + "\r")
        self.assertEqual(self.type("", until=self.prompt), green("held\n ") + "\x1b[?2004h" + self.prompt)
        self.type("", until="\x1b[?2004l")
        self.assertEqual(self.type("", until=self.prompt), ran + "\x1b[?2004h" + self.prompt)

    def test_no_key_opens_the_editors_own_command_line(self):
        self.start()
        self.assertEqual(self.enter("pri read \x1bx\x1bXøØ"), green("read-pri\tpri read øØ "))

    def test_the_escape(self):
        self.set_escape_password("sésame")
        self.start()
        asking = f"enter password for {self.user} : "
        self.type("shell\r", until=asking)
        for _ in range(2):
            self.assertEqual(self.type("wrong\r", until=asking), "\n" + red("Invalid password") + asking)
        self.type("wrong\r", until=self.prompt)
        self.type(UP + "\r", until=asking)
        self.assertEqual(self.type("sé\x7fésame\r", until="\x1b[2J"), "\n\x1b[H\x1b[2J")
        self.assert_ends_with(0)

    def test_a_completion_brings_the_catalogue_back(self):
        self.installation.database_down("main")
        self.assertIn("Database services not available hence command suggestions not available !!!", self.start())
        self.assertEqual(self.enter("switch create"), red("No commands available") + red("Invalid command : switch create"))
        self.installation.database_up("main")
        self.assertEqual(self.enter("switch cr\t"), green("notDeploy "))

        self.installation.database_down("main")
        self.installation.database_up("main")
        self.assertEqual(self.enter("switch cr\t\t"), green("notDeploy "))

    def test_keys_typed_while_a_command_runs(self):
        self.hold_the_switch()
        self.start()
        long_line = "pri read " + "é" * 3000
        self.while_held("switch read status", "pri read dropped\x03\x1c" + long_line + "\r")
        self.assertEqual(self.type("", until=self.prompt), green("held\n ") + "\x1b[?2004h" + self.prompt)
        self.type("", until="\x1b[?2004l")
        self.assertEqual(self.type("", until=self.prompt), green(f"read-pri\t{long_line} ") + "\x1b[?2004h" + self.prompt)
        self.type("\x04", until="\n")
        self.assert_ends_with(255)

    def test_an_interrupt_stops_a_pasted_block_between_its_lines(self):
        self.hold_the_switch()
        self.start()
        for key in ("\x03", "\x1c"):
            with self.subTest(key=key):
                self.released.unlink(missing_ok=True)
                self.asked.unlink(missing_ok=True)
                self.while_held("\x1b[200~pri read one\rswitch read status\rpri read two\rpri read three\x1b[201~", key)
                self.assertEqual(
                    self.type("", until=self.prompt).removesuffix("\x1b[?2004h" + self.prompt),
                    green("read-pri\tpri read one ") + green("held\n ") + red("Interrupted: 2 of 4 lines ran"),
                )

    def test_an_interrupt_cancels_a_power_word(self):
        self.start()
        for key in ("\x03", "\x1c"):
            with self.subTest(key=key):
                self.type("reboot\r", until="System rebooting...")
                self.assertEqual(self.type(key, until=self.prompt), " cancelled\n\x1b[?2004h" + self.prompt)
        self.assertEqual(self.installation.calls(), [])
        self.type("reboot\r", until="System rebooting...")
        self.assert_ends_with(255)
        self.assertEqual(self.installation.calls(), ["sudo /sbin/reboot"])

    def test_the_terminal_is_given_back_when_a_signal_ends_the_shell(self):
        self.hold_the_switch()
        for number, held in [(signal.SIGTERM, False), (signal.SIGHUP, True)]:
            with self.subTest(signal=number.name, held=held):
                self.start()
                if held:
                    self.type("switch read status\r", until="\x1b[?2004l")
                    self.wait_until_asked()
                self.shell.send_signal(number)
                self.assertEqual(self.shell.wait(PATIENCE), -number)
                self.assertEqual(termios.tcgetattr(self.terminal), self.usual_modes)
                if held:
                    self.wait_for_the_end_of(int(self.asked.read_text()), "the console client")
                self.type("", until="\x1b[?2004l")

    def test_a_signal_that_ends_the_shell_lets_a_mail_account_create_take_back_its_account(self):
        accounts = self.installation.root / "etc/passwd"
        accounts.write_text("root:x:0:0:root:/root:/bin/bash\n")
        cases = [
            (signal.SIGTERM, "chpasswd", "hold", "ok"),
            (signal.SIGHUP, "chpasswd", "hold", "ok"),
            (signal.SIGHUP, "adduser", "linger", "ok"),
            # A removal that does not end in time is cut short, and the shell still ends.
            (signal.SIGTERM, "chpasswd", "hold", "hold"),
        ]
        for number, program, steering, removal in cases:
            name = f"{program[:3]}{number}{removal}"
            with self.subTest(signal=number.name, program=program, removal=removal):
                self.installation.standin(program, f"{steering} {name}")
                self.installation.standin("deluser", "ok" if removal == "ok" else f"hold {name}")
                self.start()
                self.type(f"webmailuser create {name} pwd hush5\r", until="\x1b[?2004l")
                killed = self.installation.held(program)
                self.installation.calls()
                self.shell.send_signal(number)
                signalled = time.monotonic()
                self.assertEqual(self.shell.wait(PATIENCE), -number)
                waited = time.monotonic() - signalled
                self.assertEqual(termios.tcgetattr(self.terminal), self.usual_modes)
                self.wait_for_the_end_of(killed, program)
                self.installation.release(program)
                self.installation.standin(program, "ok")
                self.assertEqual(self.installation.calls(), [f"deluser --quiet {name}"])
                listed = [line.split(":")[0] for line in accounts.read_text().splitlines()]
                if removal == "ok":
                    self.assertLess(waited, 2)
                    self.assertNotIn(name, listed)
                else:
                    # The removal runs until the stop's time to finish is over, and the shell ends within 3 s.
                    self.assertTrue(1.5 < waited < 3.5, waited)
                    self.wait_for_the_end_of(self.installation.held("deluser"), "deluser")
                    self.installation.release("deluser")

    def test_bytes_that_are_not_utf8_are_kept(self):
        self.start()
        self.assertEqual(self.enter("pri read caf\udce9 \udcff\udcc3x"), green("read-pri\tpri read caf\udce9 \udcff\udcc3x "))
        self.assertEqual(self.enter(UP), green("read-pri\tpri read caf\udce9 \udcff\udcc3x "))
        # A queued command is enciphered, and only a text can be: such a line is refused, not changed.
        self.assertEqual(self.enter("api update F1 apiname Jos\udce9"), green("error: failed "))
        self.assertEqual(self.installation.queue(), [])

    def test_many_candidates_are_listed_only_when_asked(self):
        self.installation.sql(
            "main",
            """TRUNCATE pbx.m_commands;
            INSERT INTO pbx.m_commands VALUES ('extension', 'read', 'list');
            INSERT INTO pbx.extensions (extension, extension_type) SELECT n::text, 'phone' FROM generate_series(1000, 1149) n""",
        )
        self.start()
        question = "\nDisplay all 151 possibilities? (y or n)"
        self.type("extension read \t", until=question)
        self.assertNotIn("extension read list", self.type("n", until=self.prompt + "extension read "))
        shown = self.type("\ty", until=self.prompt)
        listed = [entry.strip() for row in shown.split("\n")[2:-1] for entry in row.split("  ") if entry]
        self.assertEqual(listed, [f"extension read {key}" for key in ["list", *range(1000, 1150)]])
