"""The running sandbox whose database servers all tests share, and what is made in it only once."""

import fcntl
import functools
import hashlib
import os
import shutil
from pathlib import Path

from .failure import Failure, run_tool

CHECKOUT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("TRELVON_BUILD", CHECKOUT / "build/dev")).resolve()


@functools.cache
def directory():
    name = os.environ.get("TRELVON_SANDBOX")
    if not name or not Path(name, "env").is_file():
        raise Failure("no sandbox: use scripts/test, or let TRELVON_SANDBOX name a running one")
    return Path(name).resolve()


@functools.cache
def environment():
    """The variables of the sandbox's env file, and no others."""
    listing = run_tool("/bin/bash", "-c", '. "$0" && env -0', directory() / "env", env={"PATH": "/usr/bin:/bin"})
    return dict(entry.split("=", 1) for entry in listing.split("\0") if entry)


def workspace():
    path = directory() / "tests"
    path.mkdir(exist_ok=True)
    return path


def fingerprint(*parts):
    return hashlib.sha1(repr(parts).encode()).hexdigest()[:12]


def made_once(name, make):
    """The folder of that name, which make(folder) fills for the first test that asks while the others wait."""
    folder = workspace() / name
    done = folder / ".done"
    if not done.exists():
        with open(workspace() / f"{name}.lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if not done.exists():
                shutil.rmtree(folder, ignore_errors=True)
                folder.mkdir()
                make(folder)
                done.touch()
    return folder


@functools.cache
def standins():
    """Name and path of each stand-in. They are taken from the checkout, so that an edit shows at once."""
    return {path.name: path for path in (CHECKOUT / "tests/standins").iterdir() if path.suffix in ("", ".sh")}


def harmless_programs():
    """A folder with the machine's programs but for those that have a stand-in.

    It takes the place of the system's search path: when a test removes the stand-in for sudo,
    the real one must not be found instead.
    """
    system = Path("/usr/bin")

    def link(folder):
        for name in set(os.listdir(system)) - set(standins()):
            (folder / name).symlink_to(system / name)

    return made_once("bin-" + fingerprint(system.stat().st_mtime, sorted(standins())), link)
