"""Runs unit/installed/ once for each set of settings, since a process reads them only once."""

import unittest
from concurrent.futures import ThreadPoolExecutor

from harness import Installation, sandbox

GATEWAY = {"voipgateway": "true", "sbcip": "192.0.2.1"}
TIMERS = ["maxnoanswer", "wraptime", "rejectdelaytime", "busydelaytime", "noanswerdelaytime", "calltimeout"]


class CoreTest(unittest.TestCase):
    def run_suites(self, names, settings, hss=False):
        with Installation(hss=hss) as installation:
            for key, value in settings.items():
                installation.set(key, value)
            program = sandbox.BUILD / "tests/unit/installed_tests"
            output = installation.execute(program, "--gtest_brief=1", f"--gtest_filter={names}")
            self.assertRegex(output, r"PASSED +\] [1-9]")

    def test_with_the_usual_settings(self):
        settings = {"cipherpassphrase": "pässphrase", "isondemand": "true"} | dict(zip(TIMERS, range(1, 7)))
        self.run_suites("-BehindAGateway.*:WithOneProfile.*:RemoteUnit*", settings, hss=True)

    def test_behind_a_gateway(self):
        self.run_suites("BehindAGateway.*", GATEWAY | {"singleprofile": "0"})
        self.run_suites("WithOneProfile.*", GATEWAY | {"singleprofile": None, "jdbcUrl": None})

    def test_commands_queued_at_once_get_keys_of_their_own(self):
        with Installation() as installation, ThreadPoolExecutor(6) as pool:
            installation.set("cliservice", "true")
            # With the next seconds' keys taken, all of them want the same one.
            installation.sql(
                "main",
                "INSERT INTO pbx.t_trelvoncommandslog (outputfilename)"
                " SELECT (extract(epoch FROM now()) * 1000)::bigint + n || '-s1' FROM generate_series(0, 3000) AS n",
            )
            self.assertEqual(list(pool.map(installation.run, ["nmsalert create backup"] * 6)), [""] * 6)
            counts = "SELECT count(*), count(DISTINCT outputfilename) FROM pbx.t_trelvoncommandslog"
            self.assertEqual(installation.sql("main", counts), [("3007", "3007")])
