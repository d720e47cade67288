-- Accounts.

-- The applications' copy of the login accounts, with the agent settings.
CREATE TABLE IF NOT EXISTS users.m_users (
    loginid           text PRIMARY KEY,
    extension         integer,
    isondemand        boolean,
    autoans           boolean,
    maxnoanswer       integer,
    wrapuptime        integer,
    rejectdelaytime   integer,
    busydelaytime     integer,
    noanswerdelaytime integer,
    calltimeout       integer,
    agentshiftid      integer,  -- 0 for none
    sippass           text,
    isdisabled        boolean,
    password          text,  -- random, never the real password
    createdby         text,
    firstname         text,
    emailid           text,
    xmppid            text,
    xmppkey           text
);
CREATE INDEX IF NOT EXISTS m_users_extension_idx ON users.m_users (extension);

-- The switch's agents that are logins': named from before the switch is told of a login's agent until it is known to
-- hold nothing of it. The switch's other agents are numbers' and useragents', which share the names.
CREATE TABLE IF NOT EXISTS users.m_loginagents (
    loginid text PRIMARY KEY
);
