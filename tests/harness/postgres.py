"""A connection to the sandbox's PostgreSQL server, straight through libpq: a statement costs no process."""

import ctypes
from pathlib import Path

from . import sandbox
from .failure import PATIENCE, Failure, decode, encode

_libpq = ctypes.CDLL("libpq.so.5")
_HANDLE, _TEXT, _INT = ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int
_CONNECTION_OK = 0
_COMMAND_OK, _TUPLES_OK = 1, 2


def _function(name, result, *parameters):
    return ctypes.CFUNCTYPE(result, *parameters)((name, _libpq))


_connect = _function("PQsetdbLogin", _HANDLE, *[_TEXT] * 7)
_finish = _function("PQfinish", None, _HANDLE)
_status = _function("PQstatus", _INT, _HANDLE)
_error = _function("PQerrorMessage", _TEXT, _HANDLE)
_execute = _function("PQexec", _HANDLE, _HANDLE, _TEXT)
_clear = _function("PQclear", None, _HANDLE)
_result_status = _function("PQresultStatus", _INT, _HANDLE)
_row_count = _function("PQntuples", _INT, _HANDLE)
_column_count = _function("PQnfields", _INT, _HANDLE)
_is_null = _function("PQgetisnull", _INT, _HANDLE, _INT, _INT)
_value = _function("PQgetvalue", _TEXT, _HANDLE, _INT, _INT)


def _cell(result, row, column):
    return None if _is_null(result, row, column) else decode(_value(result, row, column))


class Connection:
    def __init__(self, database):
        env = sandbox.environment()
        # The Unix socket, as it can be reached from a private network too.
        host = str(Path(env["SANDBOX_PG_SOCKET"]).parent)
        options = f"-c statement_timeout={PATIENCE}s -c client_min_messages=error -c client_encoding=UTF8"
        login = (host, env["PGPORT"], options, "", database, env["PGUSER"], env["PGPASSWORD"])
        self._handle = _connect(*map(encode, login))
        if _status(self._handle) != _CONNECTION_OK:
            message = decode(_error(self._handle))
            self.close()
            raise Failure(message)

    def query(self, statements):
        """The rows of the last statement: tuples of texts, with None for null."""
        result = _execute(self._handle, encode(statements))
        try:
            if _result_status(result) not in (_COMMAND_OK, _TUPLES_OK):
                raise Failure(decode(_error(self._handle)) or "no statement")
            columns = range(_column_count(result))
            return [tuple(_cell(result, row, column) for column in columns) for row in range(_row_count(result))]
        finally:
            _clear(result)

    def close(self):
        _finish(self._handle)
        self._handle = None
