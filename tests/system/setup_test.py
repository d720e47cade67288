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
    "sudo": r'''"$@"''',
    "mkdir": r'''echo "mkdir $*" >>"$SETUP_CALLS"''',
    "rm": r'''echo "rm $*" >>"$SETUP_CALLS"''',
    "systemctl": r'''echo "systemctl $*" >>"$SETUP_CALLS"''',
    "tee": r'''echo "tee $*" >>"$SETUP_CALLS"; cat >/dev/null''',
}

DEBIAN_12 = "Package: postgresql\nVersion: 15+248\nDepends: postgresql-15\nDescription: object-relational SQL database"
DEBIAN_13 = "Package: postgresql\nVersion: 17+278\nDepends: postgresql-17, debconf (>= 0.5) | debconf-2.0\nSection: database"


class SetupTest(unittest.TestCase):
    maxDiff = None

    def setup(self, **settings):
        """Its status, its last line of standard error, and the PostgreSQL packages that it had installed."""
        with tempfile.TemporaryDirectory() as folder:
            calls = Path(folder, "calls")
            calls.touch()
            env = {key: value for key, value in os.environ.items() if not key.startswith("BASH_FUNC_")}
            env.update({f"BASH_FUNC_{name}%%": f"() {{ {body}\n}}" for name, body in STANDINS.items()})
            env.update({"SETUP_CALLS": str(calls), "DPKG_KNOWN": "", **settings})
            done = subprocess.run(
                [CHECKOUT / "scripts/setup"], env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60
            )
            lines = calls.read_text().splitlines()
        self.assertTrue(any(line.startswith("dpkg-query ") for line in lines), "the stand-ins were not called")
        installs = [line.split() for line in lines if line.startswith("env ") and " install " in line]
        postgresql = sorted(word for words in installs for word in words if word.startswith("postgresql"))
        return done.returncode, (done.stderr.splitlines() or [""])[-1], postgresql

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
        ]
        for name, settings, failure, postgresql in cases:
            with self.subTest(name):
                status, last_line, installed = self.setup(**settings)
                self.assertEqual(installed, postgresql)
                if failure == 0:
                    self.assertEqual(status, 0, last_line)
                else:
                    self.assertEqual(status, 1)
                    self.assertTrue(last_line.startswith(failure), last_line)


if __name__ == "__main__":
    unittest.main()
