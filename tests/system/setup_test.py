"""scripts/setup on the package databases of bare and broken systems, through stand-ins for dpkg, apt and the commands
that would change the machine. Bash finds an exported function before any program, whatever the path."""

import os
import subprocess
import tempfile
import unittest
from pathlib import Path

from harness.sandbox import CHECKOUT

# Each records its call. dpkg-query answers from DPKG_KNOWN ("NAME:STATUS ..."), in the format that it is asked for,
# and fails as dpkg does for a pattern that matches no package; apt-cache shows APT_RECORD.
STANDINS = {
    "dpkg-query": r"""
        echo "dpkg-query $*" >>"$SETUP_CALLS"
        if [[ ${DPKG_BROKEN:-} ]]; then
            echo "dpkg-query: error: parsing file '/var/lib/dpkg/status' near line 7" >&2
            return 2
        fi
        local format='${Package}\n' status=0 pattern entry line found
        while [[ $1 == -* ]]; do
            [[ $1 != --showformat=* ]] || format=${1#*=}
            shift
        done
        for pattern; do
            found=''
            for entry in $DPKG_KNOWN; do
                [[ ${entry%%:*} == $pattern ]] || continue
                found=yes
                line=${format//'${Package}'/${entry%%:*}}
                printf '%b' "${line//'${db:Status-Status}'/${entry#*:}}"
            done
            [[ $found ]] || { echo "dpkg-query: no packages found matching $pattern" >&2; status=1; }
        done
        return $status""",
    "apt-cache": r"""
        echo "apt-cache $*" >>"$SETUP_CALLS"
        [[ ${APT_RECORD:-} ]] || { echo "E: No packages found" >&2; return 100; }
        printf '%s\n' "$APT_RECORD" """,
    # apt-get is run through env.
    "env": r"""
        echo "env $*" >>"$SETUP_CALLS"
        [[ ! ${APT_INSTALL_FAILS:-} || " $* " != *" install "* ]] || { echo "E: Unable to locate package" >&2; return 100; }""",
    # As sudo answers an account that it does not let in, with no terminal to ask for a password on.
    "sudo": r"""
        echo "sudo $*" >>"$SETUP_CALLS"
        if [[ ${SUDO_REFUSES:-} ]]; then
            echo "sudo: a terminal is required to read the password; either use the -S option to read from" \
                "standard input or configure an askpass helper" >&2
            echo "sudo: a password is required" >&2
            return 1
        fi
        "$@" """,
    "mkdir": r"""
        echo "mkdir $*" >>"$SETUP_CALLS"
        [[ ${MKDIR_FAILS:-} ]] || return 0
        echo "mkdir: cannot create directory '$2': Read-only file system" >&2
        return 1""",
    "rm": r'''echo "rm $*" >>"$SETUP_CALLS"''',
    "systemctl": r'''echo "systemctl $*" >>"$SETUP_CALLS"''',
    "tee": r'''echo "tee $*" >>"$SETUP_CALLS"; cat >/dev/null''',
}

DEBIAN_12 = "Package: postgresql\nVersion: 15+248\nDepends: postgresql-15\nDescription: object-relational SQL database"
DEBIAN_13 = "Package: postgresql\nVersion: 17+278\nDepends: postgresql-17, debconf (>= 0.5) | debconf-2.0\nSection: database"


def not_root():
    """A prefix that runs a command as an account other than root, which keeps root's access to files; a user
    namespace does that. None where there is none to be had."""
    if os.geteuid() != 0:
        return []
    command = ["unshare", "--user", "--map-user=65534", "--map-group=65534"]
    probe = subprocess.run([*command, "true"], capture_output=True)
    return command if probe.returncode == 0 else None


class SetupTest(unittest.TestCase):
    maxDiff = None

    def setup(self, prefix=(), **settings):
        """Its status, its lines of standard error, the PostgreSQL packages that it had installed, and the calls to the
        stand-ins."""
        with tempfile.TemporaryDirectory() as folder:
            calls = Path(folder, "calls")
            calls.touch()
            env = {key: value for key, value in os.environ.items() if not key.startswith("BASH_FUNC_")}
            env.update({f"BASH_FUNC_{name}%%": f"() {{ {body}\n}}" for name, body in STANDINS.items()})
            env.update({"SETUP_CALLS": str(calls), "DPKG_KNOWN": "", **settings})
            done = subprocess.run(
                [*prefix, CHECKOUT / "scripts/setup"],
                env=env,
                stdin=subprocess.DEVNULL,
                capture_output=True,
                text=True,
                timeout=60,
            )
            lines = calls.read_text().splitlines()
        self.assertTrue(any(line.startswith("dpkg-query ") for line in lines), "the stand-ins were not called")
        installs = [line.split() for line in lines if line.startswith("env ") and " install " in line]
        postgresql = sorted(word for words in installs for word in words if word.startswith("postgresql"))
        return done.returncode, done.stderr.splitlines() or [""], postgresql, lines

    def test_bare_and_broken_systems(self):
        pllua = "postgresql-17-pllua:not-installed postgresql-16-pllua:not-installed"
        cases = [
            ("bare Debian 12", {"APT_RECORD": DEBIAN_12}, 0, ["postgresql-15", "postgresql-client-15"]),
            ("bare Debian 13", {"APT_RECORD": DEBIAN_13, "DPKG_KNOWN": pllua}, 0, ["postgresql-17", "postgresql-client-17"]),
            (
                "a server installed, an older one purged",
                {"APT_RECORD": DEBIAN_13, "DPKG_KNOWN": "postgresql-16:installed postgresql-15:config-files"},
                0,
                ["postgresql-client-16"],
            ),
            ("lists that lack PostgreSQL", {}, "setup: the package lists name no version of PostgreSQL", []),
            (
                "a broken package database",
                {"APT_RECORD": DEBIAN_12, "DPKG_BROKEN": "1"},
                "setup: dpkg-query cannot tell which packages are installed: "
                "dpkg-query: error: parsing file '/var/lib/dpkg/status' near line 7",
                [],
            ),
            (
                "an install that fails",
                {"APT_RECORD": DEBIAN_12, "APT_INSTALL_FAILS": "1"},
                "setup: could not install: ",
                ["postgresql-15", "postgresql-client-15"],
            ),
            (
                "a folder for PostgreSQL's settings that cannot be made",
                {"APT_RECORD": DEBIAN_12, "MKDIR_FAILS": "1"},
                "setup: could not write /etc/postgresql-common/createcluster.d/trelvon-setup.conf, which keeps "
                "PostgreSQL's package from making a cluster of its own",
                [],
            ),
        ]
        for name, settings, failure, postgresql in cases:
            with self.subTest(name):
                status, errors, installed, _ = self.setup(**settings)
                last_line = errors[-1]
                self.assertEqual(installed, postgresql)
                if failure == 0:
                    self.assertEqual(status, 0, last_line)
                else:
                    self.assertEqual(status, 1)
                    self.assertTrue(last_line.startswith(failure), last_line)

    def test_an_ordinary_account_goes_through_sudo_or_is_told_at_once_what_to_run(self):
        if (prefix := not_root()) is None:
            self.skipTest("no user namespace to run as another account than root")
        postgresql_15 = "postgresql-15:installed postgresql-client-15:not-installed"
        cases = [
            ("PostgreSQL missing", {"APT_RECORD": DEBIAN_12}, ["postgresql-15", "postgresql-client-15"], " postgresql"),
            ("PostgreSQL present", {"DPKG_KNOWN": postgresql_15}, ["postgresql-client-15"], " postgresql-client-15"),
        ]
        for name, settings, postgresql, last_wanted in cases:
            with self.subTest(name, sudo="lets in"):
                status, errors, installed, calls = self.setup(prefix, **settings)
                self.assertEqual(status, 0, errors)
                self.assertEqual(installed, postgresql)
                self.assertTrue(any(line.startswith("sudo env ") for line in calls), calls)
            with self.subTest(name, sudo="refuses"):
                status, errors, installed, calls = self.setup(prefix, SUDO_REFUSES="1", **settings)
                self.assertEqual(status, 1)
                self.assertEqual(len(errors), 1, errors)
                self.assertRegex(
                    errors[0],
                    r"^setup: sudo refuses to run commands as root \(sudo: a terminal is required .*"
                    r" sudo: a password is required\); run scripts/setup as root to install: g\+\+ .*"
                    + last_wanted + "$",
                )
                # One try of sudo, and no step after it.
                tried = [line for line in calls if not line.startswith("dpkg-query ")]
                self.assertEqual(len(tried), 1, tried)
                self.assertTrue(tried[0].startswith("sudo "), tried)
                self.assertEqual(installed, [])


if __name__ == "__main__":
    unittest.main()
