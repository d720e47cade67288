"""A number held at its lock, so that a command over a range waits in the middle of it; and which numbers are whole."""

from .failure import wait_until

# Only this installation's: other tests' databases share the server. Numbers and logins are locked by two keys; a
# test's own lock by one key is not a number's.
WAITING_FOR_A_NUMBER = """FROM pg_locks WHERE locktype = 'advisory' AND objsubid = 2 AND NOT granted
                          AND database = (SELECT oid FROM pg_database WHERE datname = current_database())"""


def hold(installation, number):
    """Takes the lock that a command takes to make the number, so that it waits there until release()."""
    installation.sql("main", f"SELECT pg_advisory_lock(hashtext('pbx.extensions'), hashtext('{number}'))")


def await_a_command_at_a_held_number(installation):
    waiting = f"SELECT count(*) {WAITING_FOR_A_NUMBER}"
    wait_until(lambda: installation.sql("main", waiting) == [("1",)], "a command at the held number")


def release(installation):
    installation.sql("main", "SELECT pg_advisory_unlock_all()")


def whole_numbers(installation):
    """The numbers that have their row, routing row, service codes, mailbox and directory file; and, apart, the names
    of what is there besides: the parts of a number that is not whole, and the other files of the directory."""
    found = [
        {number for (number,) in installation.sql(database, f"SELECT {column}")}
        for database, column in [
            ("main", "extension FROM pbx.extensions"),
            ("main", "ext_number FROM pbx.didmapping"),
            ("main", "DISTINCT extension FROM pbx.extensions_services"),
            ("apps", "username FROM voicemail_prefs"),
        ]
    ]
    found.append({path.name.removesuffix(".xml") for path in installation.directory.iterdir()})
    whole = set.intersection(*found)
    return sorted(whole, key=int), sorted(set.union(*found) - whole)
