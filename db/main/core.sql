-- What the interpreter keeps.

-- Every changing command: the audit trail, and the queue that the command service works off.
CREATE TABLE IF NOT EXISTS pbx.t_trelvoncommandslog (
    id                         serial PRIMARY KEY,
    recordcreatedby            text,  -- operating-system user
    outputfilename             text,  -- approval key: milliseconds, hyphen, server code
    outputfilepath             text,
    clicommand                 text,  -- the command line, enciphered
    servercode                 text,
    executed                   text,  -- N queued, P awaiting approval, Y executed
    commandexecutedby_clientip text,
    commandexecutedon_serverip text,
    remarks                    text,
    remoteusertype             text,
    recordsource               text,  -- only cmd rows, in any case, are executed
    executionstarted           boolean DEFAULT false,
    executionstarttime         timestamp,
    executionendtime           timestamp,
    errormesage                text,
    approvedon                 timestamp
);
CREATE INDEX IF NOT EXISTS t_trelvoncommandslog_outputfilename_idx ON pbx.t_trelvoncommandslog (outputfilename);
CREATE INDEX IF NOT EXISTS t_trelvoncommandslog_queued_idx ON pbx.t_trelvoncommandslog (id) WHERE executed = 'N';
