"""What the package's upgrade does to the log folder: share-logs.pl, on folders of the arrangements that operators make."""

import errno
import os
import pwd
import stat
import struct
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


USER, GROUP = 0x02, 0x08


def give_acl(path, named):
    """An access ACL as setfacl makes it, from the mode and these (tag, id, permissions): the mask, which becomes the
    group bits of the mode, covers the group's own entry and the named ones. False where the file system keeps none."""
    mode = os.stat(path).st_mode
    group = (mode >> 3) & 7
    mask = group
    for _, _, permissions in named:
        mask |= permissions
    undefined = 0xFFFFFFFF
    entries = [(0x01, undefined, (mode >> 6) & 7), *sorted(e for e in named if e[0] == USER), (0x04, undefined, group),
               *sorted(e for e in named if e[0] == GROUP), (0x10, undefined, mask), (0x20, undefined, mode & 7)]
    acl = struct.pack("<I", 2) + b"".join(struct.pack("<HHI", tag, permissions, id) for tag, id, permissions in entries)
    try:
        os.setxattr(path, "system.posix_acl_access", acl)
    except OSError as error:
        if error.errno == errno.EOPNOTSUPP:
            return False
        raise
    return True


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
        # In a locale that is there: in a caller's that is not, perl adds a warning of its own to the script's lines.
        finished = subprocess.run(
            ["perl", SHARE_LOGS, *options, folder, SERVICES.pw_name], capture_output=True, text=True, check=True,
            env=os.environ | {"LC_ALL": "C.UTF-8"},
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
                # The services' own, which the folder's group could read before, or not.
                make(folder / "own.log", services, services, 0o644)
                make(folder / "private.log", services, services, 0o600)
                make(folder / "export.csv", 0, 0, 0o600)
                make(folder / "another.log", ANOTHER, ANOTHER, 0o600)
                (folder / "linked.log").symlink_to(elsewhere)
                os.link(elsewhere, folder / "named.log")
                os.mkfifo(folder / "fifo.log")
                untouched = {
                    name: state(folder / name) for name in ["export.csv", "another.log", "fifo.log", "private.log"]
                }

                self.assertEqual(
                    self.share(folder, "--mend-folder"),
                    [
                        f"tavroapplications: left as they are in {folder}, being none of its logs: "
                        "export.csv, fifo.log, linked.log, named.log",
                        f"tavroapplications: left as they are in {folder}, being files that the account or the group "
                        "that they would go to could not read: private.log",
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
        make(folder / "trelvon.log", 0, 0, 0o644)  # as the builds that left such a folder made it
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

    # README's step 6 with an ACL that lets an operator or the services' group write the folder: the group bits of its
    # mode are the ACL's mask, and the folder's group, adm for its readers, may write no log unless its own entry, or
    # one for that group, lets it write the folder.
    def test_a_log_is_open_to_the_folders_group_only_where_that_group_writes_the_folder(self):
        services = SERVICES.pw_uid
        for owner, group, folder_mode, acl, log_mode in [
            (services, OPERATOR_GROUP, 0o2750, [(USER, ANOTHER, 7)], "0o640"),
            (services, OPERATOR_GROUP, 0o2750, [(GROUP, SERVICES.pw_gid, 7)], "0o640"),
            (0, SERVICES.pw_gid, 0o2770, [(USER, ANOTHER, 5)], "0o660"),
            (0, SERVICES.pw_gid, 0o2750, [(GROUP, SERVICES.pw_gid, 7)], "0o660"),
        ]:
            with self.subTest(folder_mode=oct(folder_mode), acl=acl):
                folder = self.folder(f"logs{len(os.listdir(self.top))}", owner, group, folder_mode)
                if not give_acl(folder, acl):
                    self.skipTest(f"the file system of {folder} keeps no ACLs")
                make(folder / "trelvon.log", 0, 0, 0o644)
                make(folder / "cmdline.log", owner, group, 0o660)
                self.assertEqual(self.share(folder), [])
                for name in ["trelvon.log", "cmdline.log"]:
                    self.assertEqual(state(folder / name)[:3], (owner, group, log_mode), name)

    # The services' account may rename into its folder a file of root's that it could not read, such as an
    # operator's notes, under a log's name. Neither it nor the folder's group is given what it could not read before.
    def test_a_file_of_roots_goes_only_to_those_who_could_read_it(self):
        services = SERVICES.pw_uid
        folder = self.folder("logs", services, OPERATOR_GROUP, 0o2750)
        for name, group, mode, acl in [
            ("notes.log", 0, 0o600, []),
            ("roots-group.log", 0, 0o640, []),
            ("services-group.log", SERVICES.pw_gid, 0o640, []),
            ("readers-group.log", OPERATOR_GROUP, 0o640, []),
            ("named-services.log", 0, 0o600, [(USER, services, 4)]),
        ]:
            make(folder / name, 0, group, mode, b"root's notes\n")
            if acl and not give_acl(folder / name, acl):
                self.skipTest(f"the file system of {folder} keeps no ACLs")
        make(folder / "named-both.log", 0, 0, 0o600, b"root's notes\n")
        give_acl(folder / "named-both.log", [(USER, services, 4), (GROUP, OPERATOR_GROUP, 4)])
        make(folder / "everyones.log", 0, 0, 0o604)
        untouched = {path: state(path) for path in folder.iterdir() if path.name not in ("named-both.log", "everyones.log")}

        self.assertEqual(
            self.share(folder),
            [
                f"tavroapplications: left as they are in {folder}, being files that the account or the group that "
                "they would go to could not read: "
                "named-services.log, notes.log, readers-group.log, roots-group.log, services-group.log"
            ],
        )
        self.assertEqual({path: state(path) for path in untouched}, untouched)
        for name in ["named-both.log", "everyones.log"]:
            self.assertEqual(state(folder / name)[:3], (services, OPERATOR_GROUP, "0o640"), name)

    # In a folder of root's, a file of root's may be an operator's too, such as notes that the services' account, which
    # writes the folder, renamed to a log's name. Where it writes the folder by an entry of the ACL, for its account or a
    # group of its, the logs go to it, as the program now makes them, for root and it to write them; but no file goes
    # to it, nor to the folder's group, that it could not read before, such as a log that root made 640 for the
    # readers. Such a log of the program's, which the services' account could not write either, is kept aside for a
    # new one; any other is left as it is.
    def test_in_a_folder_of_roots_a_file_goes_only_to_those_who_could_read_it(self):
        services = SERVICES.pw_uid
        for group, folder_mode, acl, log_owner, log_mode, unshared in [
            (SERVICES.pw_gid, 0o2770, [], 0, "0o660", ["cliservice.log"]),
            (OPERATOR_GROUP, 0o2750, [(USER, services, 7)], services, "0o640", ["cliservice.log", "cmdline.log"]),
            (OPERATOR_GROUP, 0o2750, [(GROUP, SERVICES.pw_gid, 7)], services, "0o640", ["cliservice.log", "cmdline.log"]),
            (0, 0o755, [(USER, services, 7)], services, "0o640", ["cliservice.log", "cmdline.log"]),
        ]:
            with self.subTest(group=group, folder_mode=oct(folder_mode), acl=acl):
                folder = self.folder(f"logs{len(os.listdir(self.top))}", 0, group, folder_mode)
                if acl and not give_acl(folder, acl):
                    self.skipTest(f"the file system of {folder} keeps no ACLs")
                make(folder / "notes.log", 0, 0, 0o600, b"root's notes\n")
                make(folder / "cliservice.log", 0, 0, 0o600, b"root's\n")
                make(folder / "cmdline.log", 0, group, 0o640, b"for the readers\n")
                make(folder / "trelvon.log", 0, 0, 0o644)
                before = {path.name: state(path) for path in folder.iterdir()}

                self.assertEqual(
                    self.share(folder),
                    [
                        f"tavroapplications: left as they are in {folder}, being files that the account or the group "
                        "that they would go to could not read: notes.log",
                        f"tavroapplications: kept aside in {folder}, being logs that {SERVICES.pw_name} could not "
                        "write, nor be given, each with a new log in its place: "
                        + ", ".join(f"{name} as {name}.unshared" for name in unshared),
                    ],
                )
                self.assertEqual(state(folder / "notes.log"), before["notes.log"])
                for name in unshared:
                    self.assertEqual(state(folder / f"{name}.unshared"), before[name], name)
                    self.assertEqual(state(folder / name), (log_owner, group, log_mode, b""), name)
                for name in {"cmdline.log", "trelvon.log"} - set(unshared):
                    self.assertEqual(state(folder / name), (log_owner, group, log_mode, before[name][3]), name)

    # Where the logs were 660 for the folder's group of readers, a reader could give one a name in a folder of its own,
    # and every writer then refuses the log. The upgrade keeps it aside and makes a new one, which the reader's link
    # does not reach, nor may it write.
    def test_a_log_with_another_name_elsewhere_is_kept_aside_for_a_new_one(self):
        services = SERVICES.pw_uid
        folder = self.folder("logs", services, OPERATOR_GROUP, 0o2750)
        readers = self.folder("reader", ANOTHER, OPERATOR_GROUP, 0o700)
        make(folder / "trelvon.log", services, OPERATOR_GROUP, 0o660, b"old line\nchosen line\n")
        os.link(folder / "trelvon.log", readers / "kept")
        make(folder / "cmdline.log", services, OPERATOR_GROUP, 0o660, b"old line\n")
        os.link(folder / "cmdline.log", readers / "kept too")
        make(folder / "cmdline.log.linked", services, OPERATOR_GROUP, 0o640, b"kept before\n")
        linked = os.stat(readers / "kept").st_ino, os.stat(readers / "kept too").st_ino

        self.assertEqual(
            self.share(folder),
            [
                f"tavroapplications: left as they are in {folder}, being none of its logs: cmdline.log.linked",
                f"tavroapplications: kept aside in {folder}, having another name elsewhere, each with a new log in its "
                "place: cmdline.log as cmdline.log.linked2, trelvon.log as trelvon.log.linked"
            ],
        )
        for name in ["trelvon.log", "cmdline.log"]:
            self.assertEqual(state(folder / name), (services, OPERATOR_GROUP, "0o640", b""), name)
            self.assertEqual(os.stat(folder / name).st_nlink, 1)
        self.assertEqual((os.stat(folder / "trelvon.log.linked").st_ino, os.stat(folder / "cmdline.log.linked2").st_ino),
                         linked)
        # The reader's name now reaches only the old log, which its group no longer writes.
        self.assertEqual(state(folder / "trelvon.log.linked"), (services, OPERATOR_GROUP, "0o640", b"old line\nchosen line\n"))
        self.assertEqual(state(folder / "cmdline.log.linked2")[2], "0o640")
        self.assertEqual(state(folder / "cmdline.log.linked")[3], b"kept before\n")
        self.assertEqual(self.share(folder, "--quiet"), [])

    # As 8.98.87.2 left them in a folder of root's that the services write by an ACL's entry: logs of root's that the
    # folder's group of readers wrote, one with a reader's name elsewhere, which the services could neither read nor
    # write. The log kept aside for a new one is written by nobody now: its group no longer writes it, by its name in
    # the folder or by the reader's; nor does it write a turned log, which is otherwise left as it is.
    def test_a_log_kept_aside_in_a_folder_of_roots_is_no_longer_written_by_its_group(self):
        folder = self.folder("logs", 0, OPERATOR_GROUP, 0o2750)
        if not give_acl(folder, [(USER, SERVICES.pw_uid, 7)]):
            self.skipTest(f"the file system of {folder} keeps no ACLs")
        readers = self.folder("reader", ANOTHER, OPERATOR_GROUP, 0o700)
        make(folder / "trelvon.log", 0, OPERATOR_GROUP, 0o660, b"old line\n")
        os.link(folder / "trelvon.log", readers / "kept")
        make(folder / "cmdline.log", 0, OPERATOR_GROUP, 0o660, b"old line\n")
        make(folder / "trelvon.log.1", 0, OPERATOR_GROUP, 0o660, b"older line\n")

        self.assertEqual(
            self.share(folder),
            [
                f"tavroapplications: left to their group to read only in {folder}, which that group may not write, "
                "being files that the account or the group that they would go to could not read: trelvon.log.1",
                f"tavroapplications: kept aside in {folder}, being logs that {SERVICES.pw_name} could not write, nor "
                "be given, each with a new log in its place: cmdline.log as cmdline.log.unshared, trelvon.log as "
                "trelvon.log.unshared",
            ],
        )
        self.assertEqual(state(folder / "trelvon.log.1"), (0, OPERATOR_GROUP, "0o640", b"older line\n"))
        self.assertEqual(os.stat(folder / "trelvon.log.unshared").st_ino, os.stat(readers / "kept").st_ino)
        for name in ["trelvon.log", "cmdline.log"]:
            self.assertEqual(state(folder / f"{name}.unshared"), (0, OPERATOR_GROUP, "0o640", b"old line\n"), name)
            self.assertEqual(state(folder / name), (SERVICES.pw_uid, OPERATOR_GROUP, "0o640", b""), name)

    def test_many_other_names_are_counted_and_a_few_shown(self):
        folder = self.folder("logs", SERVICES.pw_uid, OPERATOR_GROUP, 0o2750)
        for number in range(100_000):
            os.close(os.open(folder / f"{number:06}.csv", os.O_CREAT | os.O_WRONLY, 0o600))
        self.assertEqual(
            self.share(folder),
            [
                f"tavroapplications: left as they are in {folder}, being none of its logs: 100000 names, such as "
                "000000.csv, 000001.csv, 000002.csv, 000003.csv, 000004.csv"
            ],
        )

    def test_a_missing_folder_is_passed_over(self):
        self.assertEqual(self.share(self.top / "missing", "--mend-folder"), [])


if __name__ == "__main__":
    unittest.main()
