-- Accounts, and the organisation that they belong to.

-- The main database's copy of the login accounts.
CREATE TABLE IF NOT EXISTS users.m_users (
    loginid           text PRIMARY KEY,
    isdisabled        boolean,
    password          text,  -- random, never the real password
    createdby         text,
    extension         integer,
    firstname         text,
    emailid           text,
    isondemand        boolean,
    maxnoanswer       integer,
    wrapuptime        integer,
    rejectdelaytime   integer,
    busydelaytime     integer,
    noanswerdelaytime integer,
    calltimeout       integer,
    sippass           text,
    autoans           boolean,
    agentshiftid      integer,
    xmppid            text,
    xmppkey           text
);
CREATE INDEX IF NOT EXISTS m_users_extension_idx ON users.m_users (extension);

-- VIP entries, which are also the contacts of the company directory.
CREATE TABLE IF NOT EXISTS pbx.m_vipmaster (
    officeext       text PRIMARY KEY,
    phone           text,  -- the star rank
    name            text,
    designation     text,
    email           text,
    alternatenumber text,
    gender          text,
    address1        text,
    address2        text,
    address3        text,
    department      text
);

-- Numbers that an outbound class may or may not call; a row fills one of the two lists.
CREATE TABLE IF NOT EXISTS pbx.m_allowdenylist (
    createdby         text,
    outboundcosid     integer,
    allowedextensions text,
    deniedextensions  text
);
CREATE INDEX IF NOT EXISTS m_allowdenylist_outboundcosid_idx ON pbx.m_allowdenylist (outboundcosid);

-- Companies.
CREATE TABLE IF NOT EXISTS billing.m_company (
    code        text PRIMARY KEY,
    description text,
    address     text,
    email       text
);

-- Departments.
CREATE TABLE IF NOT EXISTS billing.m_department (
    code        text PRIMARY KEY,
    companycode text,
    description text,
    floor       text
);
CREATE INDEX IF NOT EXISTS m_department_lower_code_idx ON billing.m_department (lower(code));

-- Job titles.
CREATE TABLE IF NOT EXISTS billing.m_designation (
    code        text PRIMARY KEY,
    description text,
    active      boolean DEFAULT true
);

-- Tenants.
CREATE TABLE IF NOT EXISTS pbx.m_tenantmaster (
    id     serial PRIMARY KEY,  -- never reused: other rows keep the id of a deleted tenant
    code   text UNIQUE,
    prefix text,
    name   text
);
