"""What the package's upgrade does to the log folder: share-logs.pl, on folders of the arrangements that operators make."""

import os
import pwd
import stat
import subprocess
import tempfile
import unittest
from pathlib import Path

from harness.sandbox import CHECKOUT

SHARE_LOGS = CHECKOUT / "dist/debian/share-logs.pl"
# The account of the services; its group stands for an operator's, such as adm, when given to a folder of its own.
SERVICES = pwd.getpwnam("nobody")
OPERATOR_GROUP = 4444
ANOTHER = 4343


def make(path, owner, group, mode, content=b"line\n"):
    path.write_bytes(content)
    os.chown(path, owner, group)
    os.chmod(path, mode)


def state(path):
    """Owner, group and mode of the file itself, and what it holds."""
    status = os.lstat(path)
    held = path.read_bytes() if stat.S_ISREG(status.st_mode) else None
    return status.st_uid, status.st_gid, oct(stat.S_IMODE(status.st_mode)), held


@unittest.skipUnless(os.geteuid() == 0, "only root can give files to other accounts")
class ShareLogsTest(unittest.TestCase):
    def setUp(self):
        self.top = Path(self.enterContext(tempfile.TemporaryDirectory()))
        os.chmod(self.top, 0o755)

    def share(self, folder, *options):
        """Its lines of standard error."""
        finished = subprocess.run(
            ["perl", SHARE_LOGS, *options, folder, SERVICES.pw_name], capture_output=True, text=True, check=True
        )
        self.assertEqual(finished.stdout, "")
        return finished.stderr.splitlines()

    def folder(self, name, owner, group, mode):
        path = self.top / name
        path.mkdir()
        os.chown(path, owner, group)
        os.chmod(path, mode)
        return path

    def test_only_the_logs_of_a_real_folder_are_shared(self):
        services = SERVICES.pw_uid
        for group, folder_mode, log_mode in [(OPERATOR_GROUP, 0o2750, "0o640"), (SERVICES.pw_gid, 0o2770, "0o660")]:
            with self.subTest(folder_mode=oct(folder_mode)):
                folder = self.folder(f"logs{folder_mode:o}", services, group, folder_mode)
                elsewhere = self.top / f"elsewhere{folder_mode:o}"
                make(elsewhere, 0, 0, 0o600, b"root's\n")
                for name in ["trelvon.log", "cmdline.log.1", "cmdline.log.2.gz", "cliservice.log.2026-03-01"]:
                    make(folder / name, 0, 0, 0o644)
                make(folder / "own.log", services, services, 0o600)
                make(folder / "export.csv", 0, 0, 0o600)
                make(folder / "another.log", ANOTHER, ANOTHER, 0o600)
                (folder / "linked.log").symlink_to(elsewhere)
                os.link(elsewhere, folder / "named.log")
                os.mkfifo(folder / "fifo.log")
                untouched = {name: state(folder / name) for name in ["export.csv", "another.log", "fifo.log"]}

                self.assertEqual(
                    self.share(folder, "--mend-folder"),
                    [
                        f"tavroapplications: left as they are in {folder}, being none of its logs: "
                        "export.csv, fifo.log, linked.log, named.log"
                    ],
                )
                for name in ["trelvon.log", "cmdline.log.1", "cmdline.log.2.gz", "cliservice.log.2026-03-01", "own.log"]:
                    self.assertEqual(state(folder / name)[:3], (services, group, log_mode), name)
                self.assertEqual({name: state(folder / name) for name in untouched}, untouched)
                self.assertEqual(state(elsewhere), (0, 0, "0o600", b"root's\n"))
                self.assertEqual(state(folder)[:3], (services, group, oct(folder_mode)))
                self.assertEqual(self.share(folder, "--quiet"), [])

    def test_a_folder_of_roots_goes_to_the_services_only_when_mended(self):
        folder = self.folder("logs", 0, 0, 0o755)
        make(folder / "trelvon.log", 0, 0, 0o644)
        self.share(folder)
        self.assertEqual(state(folder)[:3], (0, 0, "0o755"))
        self.assertEqual(state(folder / "trelvon.log")[:3], (0, 0, "0o640"))
        self.share(folder, "--mend-folder")
        self.assertEqual(state(folder)[:3], (SERVICES.pw_uid, SERVICES.pw_gid, "0o750"))
        self.assertEqual(state(folder / "trelvon.log")[:3], (SERVICES.pw_uid, SERVICES.pw_gid, "0o640"))

    # An operator moved the folder elsewhere and left a link, or the link leads into a folder that the services'
    # account may change, and so point at any other.
    def test_a_folder_that_is_or_lies_behind_a_link_is_left_as_it_is(self):
        shared = self.folder("shared", 0, 0, 0o755)
        make(shared / "other.log", 0, 0, 0o640)
        make(shared / "root-only", 0, 0, 0o600)
        moved = self.folder("moved", SERVICES.pw_uid, OPERATOR_GROUP, 0o2750)
        make(moved / "trelvon.log", 0, 0, 0o644)
        above = self.folder("above", 0, 0, 0o755)
        (above / "zentrova").symlink_to(shared)
        (self.top / "behind").symlink_to(above)
        before = {path: state(path) for path in [shared, moved, *shared.iterdir(), *moved.iterdir()]}
        for link, target in [(self.top / "zentrova", shared), (self.top / "log", moved)]:
            link.symlink_to(target)
        for folder in [self.top / "zentrova", self.top / "log", self.top / "behind/zentrova"]:
            with self.subTest(folder=folder):
                self.assertEqual(
                    self.share(folder, "--mend-folder"),
                    [f"tavroapplications: {folder} is a link, lies behind one or is no folder: "
                     "its files are left as they are"],
                )
                self.assertEqual({path: state(path) for path in before}, before)

    def test_a_missing_folder_is_passed_over(self):
        self.assertEqual(self.share(self.top / "missing", "--mend-folder"), [])


if __name__ == "__main__":
    unittest.main()
