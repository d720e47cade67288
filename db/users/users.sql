-- Login accounts, their roles and their groups.

-- Login accounts.
CREATE TABLE IF NOT EXISTS m_user (
    id                 serial PRIMARY KEY,
    username           text UNIQUE,  -- the login id, in lower case
    contactno          text,  -- extension number
    isondemand         boolean,
    autoans            boolean,
    maxnoanswer        integer,
    wrapuptime         integer,
    rejectdelaytime    integer,
    busydelaytime      integer,
    noanswerdelaytime  integer,
    calltimeout        integer,
    agentshiftid       integer,
    sippass            text,
    password           text,  -- bcrypt
    enabled            integer,  -- 1 or 0
    description        text,
    emailid            text,
    cansendsms         boolean DEFAULT false,
    usergroup          text,  -- comma-separated group codes
    location           text,  -- code of a remote line unit
    failedattempts     integer DEFAULT 0,
    accountlocked      boolean DEFAULT false,
    lastpasswordchange date,
    createdby          text,
    updatedby          text
);
CREATE INDEX IF NOT EXISTS m_user_contactno_idx ON m_user (contactno);

-- Roles.
CREATE TABLE IF NOT EXISTS m_role (
    id          serial PRIMARY KEY,
    shortcode   text UNIQUE,
    description text,
    enabled     integer,  -- 1 or 0
    star        integer
);

-- The roles of each account.
CREATE TABLE IF NOT EXISTS m_userrole (
    "user" integer,  -- m_user.id
    role   integer,  -- m_role.id
    PRIMARY KEY ("user", role)
);
CREATE INDEX IF NOT EXISTS m_userrole_role_idx ON m_userrole (role);

-- User groups.
CREATE TABLE IF NOT EXISTS m_usergroup (
    code        text PRIMARY KEY,
    active      boolean,
    description text
);

-- The roles that commands know by name. Each is added where it is missing, and never overwritten.
INSERT INTO m_role (shortcode, description, enabled)
SELECT shortcode, description, 1 FROM (VALUES
    ('ROLE_AGENT',   'Call-centre agent'),
    ('ROLE_USERS',   'User'),
    ('ROLE_OCADMIN', 'Operator console administrator')
) AS wanted (shortcode, description)
WHERE NOT EXISTS (SELECT FROM m_role WHERE shortcode = wanted.shortcode);
