-- Tables that other programs own. Each is made only where it is absent, with the columns that we use.

-- The switch's registrations, several for a user.
DO $$ BEGIN IF to_regclass('registrations') IS NULL THEN
    CREATE TABLE registrations (
        reg_user text,
        url      text,
        expires  bigint  -- seconds since 1970
    );
    CREATE INDEX ON registrations (reg_user);
END IF; END $$;

-- The registrations of the switch's SIP stack.
DO $$ BEGIN IF to_regclass('sip_registrations') IS NULL THEN
    CREATE TABLE sip_registrations (
        sip_user text
    );
    CREATE INDEX ON sip_registrations (sip_user);
END IF; END $$;

-- The SIP proxy's accounts.
DO $$ BEGIN IF to_regclass('subscriber') IS NULL THEN
    CREATE TABLE subscriber (
        username text
    );
    CREATE INDEX ON subscriber (username);
END IF; END $$;

-- Scheduled conferences.
DO $$ BEGIN IF to_regclass('pbx.t_configureconferencer') IS NULL THEN
    CREATE TABLE pbx.t_configureconferencer (
        id                 serial PRIMARY KEY,
        roomid             integer,
        scheduleddate      timestamp,
        fromtime           time,
        totime             time,
        dialerassisted     integer,  -- 1 if the participants are called
        mainmoderator      text,
        conferencepassword text
    );
    CREATE INDEX ON pbx.t_configureconferencer (roomid);
END IF; END $$;

-- The participants of a scheduled conference.
DO $$ BEGIN IF to_regclass('pbx.t_conferenceparticipant') IS NULL THEN
    CREATE TABLE pbx.t_conferenceparticipant (
        t_configureconferencerid integer,
        accesscode               text,
        emailid                  text,
        mobilenumber             text,
        participantname          text,
        extensions               text,
        smssent                  integer,
        emailsent                integer,
        dialtry                  integer
    );
    CREATE INDEX ON pbx.t_conferenceparticipant (t_configureconferencerid);
END IF; END $$;

-- The ACDs that have a manager.
CREATE TABLE IF NOT EXISTS pbx.acdmanager (
    acdname text
);

-- Customer accounts.
DO $$ BEGIN IF to_regclass('uc.m_customeraccount') IS NULL THEN
    CREATE TABLE uc.m_customeraccount (
        extension integer
    );
    CREATE INDEX ON uc.m_customeraccount (extension);
END IF; END $$;

-- Where a user is located. A table apart from users.m_users.
DO $$ BEGIN IF to_regclass('users.m_user') IS NULL THEN
    CREATE TABLE users.m_user (
        username text,
        location text
    );
    CREATE INDEX ON users.m_user (username);
END IF; END $$;
