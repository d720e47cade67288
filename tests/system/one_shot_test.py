"""The choice of a mode, and the mode that runs one command."""

import fcntl
import os
import pwd
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from harness import Installation, numbers, sandbox, wait_until
from harness.failure import PATIENCE

# Where the package installs the shared objects.
INSTALLED = r"/usr/lib/(\w+-\w+-\w+/)?trelvon/[\d.]+"


class OneShotTest(unittest.TestCase):
    def setUp(self):
        self.installation = self.enterContext(Installation())

    def output(self, *arguments):
        return self.installation.execute(Installation.program, *arguments)

    def test_the_arguments_are_one_command(self):
        self.assertEqual(self.output("pri", "read", "", "a b"), "read-pri\tpri read  a b\n")
        self.assertTrue(self.output(" ", "api").startswith("Invalid command use:"))
        for arguments in [(), ("", "api", "read", "list")]:
            self.assertEqual(self.output(*arguments), "Argument missing could not start the service\n")

    def test_a_secret_is_answered_but_not_logged(self):
        self.assertEqual(self.installation.run("pri read pwd hunter22"), "read-pri\tpri read pwd hunter22")
        log = self.installation.log()
        self.assertIn("-  pri read pwd ****\n", log)
        self.assertIn("read-pri\tpri read pwd ****\n", log)
        self.assertNotIn("hunter22", log)

    def test_a_lock_on_the_log_folder_holds_no_command_up(self):
        # Whoever may open the folder may lock it, a reader of the logs included; logrotate leaves the logs missing.
        folder = self.installation.root / "var/log/zentrova"
        for log in folder.glob("*.log"):
            log.unlink()
        holder = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
        self.addCleanup(os.close, holder)
        fcntl.flock(holder, fcntl.LOCK_EX)
        started = time.monotonic()
        output = self.installation.execute(Installation.program, "pri read pwd hunter22", timeout=PATIENCE)
        self.assertLess(time.monotonic() - started, 5)
        self.assertEqual(output, "read-pri\tpri read pwd hunter22\n")
        self.assertIn("-  pri read pwd ****\n", self.installation.log())

    def test_a_lock_on_the_switchs_directory_holds_no_command_up(self):
        # Whoever may read the switch's directory may lock it: a write waits for the lock only so long, once in a
        # command, or to a stop.
        holder = os.open(self.installation.directory, os.O_RDONLY | os.O_DIRECTORY)
        self.addCleanup(os.close, holder)
        fcntl.flock(holder, fcntl.LOCK_EX)
        started = time.monotonic()
        output = self.installation.execute(Installation.program, "extension", "create", "2101-2103", "phone",
                                           timeout=PATIENCE)
        self.assertLess(time.monotonic() - started, 15)
        self.assertNotIn("created", output)
        self.assertIn("was still locked earlier in this command, and is not waited for again", self.installation.log())

        command = self.installation.start("extension", "create", "2102", "phone", stdout=subprocess.PIPE)
        time.sleep(1)
        command.send_signal(signal.SIGTERM)
        stopped = time.monotonic()
        output, _ = command.communicate(timeout=PATIENCE)
        self.assertLess(time.monotonic() - stopped, 3)
        self.assertNotIn(b"created", output)
        for number in ["2101", "2102", "2103"]:
            self.assertEqual(self.installation.sql("main", f"SELECT count(*) FROM pbx.extensions WHERE extension = '{number}'"), [("0",)])
            self.assertFalse((self.installation.directory / f"{number}.xml").exists())

    def test_a_read_loads_only_the_libraries_that_it_uses(self):
        """Those of the peers, the line editor and log4cxx are loaded on demand, and a read demands none of them."""
        self.installation.run("company create C1 Acme")
        self.installation.run("department create D1 C1 Sales")
        trace = self.installation.root / "loader"
        environment = {**self.installation.environment, "LD_DEBUG": "files", "LD_DEBUG_OUTPUT": str(trace)}
        reply = subprocess.run(
            [Installation.program, "department read all"], env=environment, capture_output=True, text=True, check=True
        )
        self.assertIn("D1", reply.stdout)
        (traced,) = trace.parent.glob("loader.*")
        loaded = set(re.findall(r"file=(\S+) \[\d+\];  (?:needed|dynamically loaded) by", traced.read_text()))
        names = {Path(path).name.split(".so")[0] for path in loaded}
        self.assertIn("libpq", names)
        self.assertFalse(names & {"libcurl", "libssh", "libmariadb", "libedit", "libpcre2-8", "liblog4cxx"}, names)
        # The program loads its own through the descriptor of the file that it checked.
        self.assertFalse([path for path in loaded if "/on-demand/" in path or path.startswith("/proc/")])
        self.assertIn("DEBUG", self.installation.log())

    @unittest.skipIf(Path("/usr/lib/trelvon").exists() or list(Path("/usr/lib").glob("*/trelvon")),
                     "the package is installed here")
    def test_a_program_without_the_build_trees_run_path_loads_only_what_the_package_installs(self):
        shell = subprocess.run([self.as_installed(), "commandline"], env=self.installation.environment,
                               stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual(shell.returncode, 255, shell)
        self.assertRegex(shell.stderr, rf"^cannot load {INSTALLED}/shell\.so: (/\S+: )?No such file or directory\n")

    @unittest.skipIf(Path("/usr/lib/trelvon").exists() or list(Path("/usr/lib").glob("*/trelvon")),
                     "the package is installed here")
    def test_a_service_names_in_its_log_and_the_journal_each_object_that_it_cannot_load(self):
        service = subprocess.Popen([self.as_installed(), "cliservice"], env=self.installation.environment,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                   text=True)
        try:
            wait_until(lambda: "ssh.so" in self.installation.log(), "the refusals in the log")
        finally:
            service.terminate()
            errors = service.communicate(timeout=PATIENCE)[1]
        for kind in ("http", "mysql", "ssh"):
            refusal = rf"cannot load {INSTALLED}/{kind}\.so: (/\S+: )?No such file or directory"
            self.assertRegex(self.installation.log(), refusal)
            self.assertRegex(errors, rf"(?m)^trelvon: {refusal}$")

    def as_installed(self):
        """The program as the install leaves it, without a run path, in the build tree, where it once took itself for
        the tree's program."""
        folder = Path(tempfile.mkdtemp(dir=Installation.program.parent))
        self.addCleanup(shutil.rmtree, folder)
        installed = folder / "trelvon"
        shutil.copy2(Installation.program, installed)
        (folder / "remove-run-path.cmake").write_text(f'file(RPATH_REMOVE FILE "{installed}")\n')
        subprocess.run(["cmake", "-P", folder / "remove-run-path.cmake"], check=True, stdout=subprocess.DEVNULL,
                       timeout=PATIENCE)
        return installed

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("unshare"), "only root can make namespaces")
    def test_in_a_pid_namespace_that_sees_this_ones_proc_the_installed_program_loads_its_objects(self):
        # There the program has another number than in /proc. The shell loads its own object, and those of the
        # commands, when it starts; its replies go to the standard error.
        errors = self.shell_with_the_package({}, "pri read a b\n")
        self.assertIn("read-pri\tpri read a b", errors)
        self.assertNotIn("cannot load", errors)

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("unshare"), "only root can make namespaces")
    def test_an_installed_object_of_another_build_of_the_same_version_is_refused_with_its_reason(self):
        # As when a package of the same version is unpacked while the program starts.
        errors = self.shell_with_the_package({"http": sandbox.BUILD / "tests/unit/other-build/http.so"},
                                             "pri read a b\n")
        identity = (sandbox.BUILD / "generated/platform/build_identity.h").read_text()
        build = re.search(r'TRELVON_BUILD "(\w+)"', identity)[1]
        folder, version = self.installed_folder()
        self.assertIn(
            f"trelvon: cannot load {folder}/http.so: it is http {version} build 0123456789abcdef0123456789abcdef, "
            f"not http {version} build {build}\n",
            errors,
        )
        self.assertIn("read-pri\tpri read a b", errors)
        self.assertRegex(self.installation.log(), rf"cannot load {folder}/http\.so: it is http {version} build 0123")

    @staticmethod
    def installed_folder():
        """Where the package installs the objects, and the program's version."""
        cache = (sandbox.BUILD / "CMakeCache.txt").read_text()
        version = re.search(r"^CMAKE_PROJECT_VERSION:\w+=(.*)$", cache, re.M)[1]
        (compiler,) = (sandbox.BUILD / "CMakeFiles").glob("*/CMakeCXXCompiler.cmake")
        architecture = re.search(r'set\(CMAKE_LIBRARY_ARCHITECTURE "(.*)"\)', compiler.read_text())
        return Path("/usr/lib", architecture[1] if architecture else "", "trelvon", version), version

    def shell_with_the_package(self, replaced, typed):
        """The error output of the shell of the program as installed, given what is typed, run in a mount namespace
        where the package's folder holds the objects of the build, root's as the package leaves them, but those that
        `replaced` names by kind, and in a PID namespace of its own, which sees this one's /proc."""
        if not any(line.split()[4] == "/" for line in Path("/proc/self/mountinfo").read_text().splitlines()):
            # As in a chroot: a mount namespace cannot make private what lies above /, and a layer would reach it.
            self.skipTest("/ is no mount point here, so no mount of the test can be kept from the system's")
        folder, _ = self.installed_folder()
        top = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, top)
        for name in ["objects", "upper", "work"]:
            (top / name).mkdir()
        for built in (sandbox.BUILD / "on-demand").glob("*.so"):
            shutil.copyfile(replaced.get(built.stem, built), top / "objects" / built.name)
        # The folder's parent as it is, under a layer that holds the folder.
        script = """set -e
        umask 022
        mount -t overlay overlay -o "lowerdir=$1,upperdir=$2/upper,workdir=$2/work" "$1"
        install -d -m 755 "$3"
        install -m 644 "$2"/objects/*.so "$3"
        shift 3
        exec unshare --pid --fork "$@"
        """
        shell = subprocess.run(
            ["unshare", "--mount", "--propagation", "private", "sh", "-c", script, "sh", folder.parent.parent, top,
             folder, self.as_installed(), "commandline"],
            env=self.installation.environment, cwd=self.installation.root, input=typed, capture_output=True, text=True,
            timeout=4 * PATIENCE,
        )
        self.assertEqual(shell.returncode, 255, shell)  # as at the end of its input
        self.assertNotIn("AddressSanitizer", shell.stderr)
        return shell.stderr

    def test_log_settings_that_it_does_not_write_itself_are_written_by_log4cxx(self):
        properties = self.installation.root / "etc/zentrova/logproperties/tavrotrelvon.properties"
        settings = re.sub(r"ConversionPattern=.*", "ConversionPattern=%c{1}|%.3p|%m%n", properties.read_text())
        properties.write_text(settings.replace("rootLogger=DEBUG", "rootLogger=INFO"))
        self.installation.run("company create C1 Acme")
        self.installation.run("department read all")
        self.assertEqual(self.installation.log(), "")  # the program logs these lines at DEBUG
        properties.write_text(settings)
        self.installation.run("pri read pwd hunter22")
        user = pwd.getpwuid(os.geteuid()).pw_name
        self.assertIn(f"{user}|BUG| pri read pwd ****\n", self.installation.log(last_command=True))

    def test_without_settings(self):
        (self.installation.root / "etc/zentrova/conf/app.config").unlink()
        self.assertRegex(self.output("switch create"), r"\AException at loading config Error at mainlisner:.+\nnotDeploy\n\Z")

        self.assertEqual(self.output(" CliService ", "ignored"), "starting cliservice......\ncliservice started\n")
        self.assertIn("loading read config error", self.installation.log())

    def test_a_stop_ends_the_wait_for_a_held_number_and_prints_what_was_done(self):
        made = []
        for first, stop in [(1000, signal.SIGTERM), (2000, signal.SIGINT), (3000, signal.SIGHUP)]:
            with self.subTest(signal=stop.name):
                numbers.hold(self.installation, first + 5)
                line = ["extension", "create", f"{first}-{first + 19}", "phone"]
                command = self.installation.start(*line, stdout=subprocess.PIPE)
                numbers.await_a_command_at_a_held_number(self.installation)
                command.send_signal(stop)
                stopped = time.monotonic()
                output, _ = command.communicate(timeout=PATIENCE)
                self.assertLess(time.monotonic() - stopped, 3)
                numbers.release(self.installation)
                self.assertEqual(command.returncode, 0)
                # The number at hand answers its failure, and is left as it was.
                done = range(first, first + 5)
                self.assertEqual(
                    output.decode(), "".join(f"{number} phone created\n" for number in done) + "error-failed\n"
                )
                made += [str(number) for number in done]
                self.assertEqual(numbers.whole_numbers(self.installation), (made, []))
                self.assertIn(
                    f"the wait for the lock of pbx.extensions {first + 5} was given up, as this process was asked to stop",
                    self.installation.log(),
                )

    def stopped_at(self, line, number):
        """The output of the command, asked to stop while it waits for the number."""
        numbers.hold(self.installation, number)
        command = self.installation.start(*line.split(), stdout=subprocess.PIPE)
        numbers.await_a_command_at_a_held_number(self.installation)
        command.send_signal(signal.SIGTERM)
        output = command.communicate(timeout=PATIENCE)[0].decode()
        numbers.release(self.installation)
        return output

    def test_a_stopped_sweep_answers_its_failure(self):
        self.installation.run("extension create 1000-1009 phone")
        self.installation.sql("main", "UPDATE pbx.extensions SET side = 1")

        self.assertEqual(self.stopped_at("extension delete all", 1005), "\n\n")
        self.assertEqual(numbers.whole_numbers(self.installation), (["1005", "1006", "1007", "1008", "1009"], []))

    def test_a_stopped_restore_answers_its_failure(self):
        self.installation.run("extension create 1000-1009 phone")
        for path in self.installation.directory.iterdir():
            path.unlink()
        self.installation.calls()

        # A restore takes the numbers in the order that the database gives them; the one held is left as it was.
        self.assertEqual(self.stopped_at("extension update restore directory", 1005), "\n\n")
        made = [path.stem for path in self.installation.directory.iterdir()]
        self.assertNotIn("1005", made)
        self.assertEqual(self.stopped_at("extension update restore sipuser", 1005), "\n\n")
        added = [call.split()[2] for call in self.installation.calls() if call.startswith("kamctl add ")]
        self.assertNotIn("1005", added)
