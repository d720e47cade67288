"""The choice of a mode, and the mode that runs one command."""

import unittest

from harness import Installation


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

    def test_without_settings(self):
        (self.installation.root / "etc/zentrova/conf/app.config").unlink()
        self.assertRegex(self.output("switch create"), r"\AException at loading config Error at mainlisner:.+\nnotDeploy\n\Z")

        self.assertEqual(self.output(" CliService ", "ignored"), "starting cliservice......\ncliservice started\n")
        self.assertIn("loading read config error", self.installation.log())
