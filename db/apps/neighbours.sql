-- Tables that other programs own. Each is made only where it is absent, with the columns that we use.

-- The switch's call-centre agents.
CREATE TABLE IF NOT EXISTS agents (
    name                 text PRIMARY KEY,
    system               text,
    type                 text,
    contact              text,
    status               text,
    state                text,
    max_no_answer        integer,
    wrap_up_time         integer,
    reject_delay_time    integer,
    busy_delay_time      integer,
    no_answer_delay_time integer
);

-- The switch's agents of each queue.
DO $$ BEGIN IF to_regclass('tiers') IS NULL THEN
    CREATE TABLE tiers (
        queue    text,
        agent    text,
        state    text,
        level    integer,
        position integer,
        PRIMARY KEY (queue, agent)
    );
    CREATE INDEX ON tiers (agent);
END IF; END $$;

-- The switch's mailbox settings.
DO $$ BEGIN IF to_regclass('voicemail_prefs') IS NULL THEN
    CREATE TABLE voicemail_prefs (
        username text,
        domain   text,
        password text
    );
    CREATE INDEX ON voicemail_prefs (username);
END IF; END $$;

-- The account that a number is assigned to.
DO $$ BEGIN IF to_regclass('uc.m_userextensiontagging') IS NULL THEN
    CREATE TABLE uc.m_userextensiontagging (
        loginid    text,
        extensions text  -- one number
    );
    CREATE INDEX ON uc.m_userextensiontagging (extensions);
    CREATE INDEX ON uc.m_userextensiontagging (loginid);
END IF; END $$;
