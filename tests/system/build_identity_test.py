"""The build's identity, which a program and its shared objects share (cli/build_identity.cmake), as the package's own
build makes it: the same for the same tree wherever it lies, and another for another program."""

import re
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from harness.sandbox import CHECKOUT


@unittest.skipUnless(shutil.which("dpkg-buildflags"), "the package's build takes Debian's flags from dpkg-buildflags")
class BuildIdentityTest(unittest.TestCase):
    def identity(self, change=None):
        """The identity of a copy of the tree in a folder of its own, configured as the package is built, after
        `change` is made to the copy."""
        tree = Path(self.enterContext(tempfile.TemporaryDirectory())) / "checkout"
        shutil.copytree(CHECKOUT / "cli", tree / "cli")
        shutil.copytree(CHECKOUT / "dist", tree / "dist")
        shutil.copy(CHECKOUT / "CMakeLists.txt", tree)
        if change:
            change(tree)
        build = tree / "build"
        subprocess.run(
            ["cmake", "-S", tree, "-B", build, "-G", "Ninja", "--log-level=WARNING", "-DCMAKE_BUILD_TYPE=Release",
             "-DTRELVON_DEBIAN_HARDENING=ON", "-DBUILD_TESTING=OFF"],
            check=True, capture_output=True,
        )
        subprocess.run(["cmake", "--build", build, "--target", "build_identity"], check=True, capture_output=True)
        return re.search(r'TRELVON_BUILD "(\w+)"', (build / "generated/platform/build_identity.h").read_text())[1]

    def test_the_same_tree_has_the_same_identity_wherever_it_lies_and_another_program_another(self):
        def append(path, text):
            return lambda tree: (tree / path).write_text((tree / path).read_text() + text)

        identity = self.identity()
        self.assertEqual(self.identity(), identity)  # in another temporary folder
        self.assertEqual(self.identity(append("dist/debian/changelog", "\n")), identity)
        self.assertNotEqual(self.identity(append("cli/platform/http.h", "\n")), identity)


if __name__ == "__main__":
    unittest.main()
