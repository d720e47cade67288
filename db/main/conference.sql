-- Conference rooms, groups, streams and announcements.

-- Conference rooms.
CREATE TABLE IF NOT EXISTS pbx.m_conferenceroom (
    id                  serial PRIMARY KEY,
    roomname            text UNIQUE,
    maxparticipants     integer,
    beepinterval        integer,  -- seconds
    fromtime            time,
    totime              time,
    createdby           text,
    did_mapping         text,  -- the landing number, of kind conf
    retrycount          integer,
    retrydelay          integer,
    active              boolean,
    wait                integer,  -- milliseconds
    authenticationretry integer
);

-- Radio nets.
CREATE TABLE IF NOT EXISTS pbx.m_radionetmaster (
    netcode     text PRIMARY KEY,
    description text
);

-- Member groups, which may be nested.
CREATE TABLE IF NOT EXISTS pbx.m_groupmaster (
    groupcode   text PRIMARY KEY,
    groupname   text,
    parentgroup text
);

-- Servers that voice is streamed to.
CREATE TABLE IF NOT EXISTS pbx.rtpstreamserver (
    servercode  text PRIMARY KEY,
    serverurl   text,
    description text,
    isenable    boolean,
    createdby   text,
    createdon   timestamp
);

-- Rate announcements.
CREATE TABLE IF NOT EXISTS pbx.m_rateannouncement (
    caption  text PRIMARY KEY,
    filename text,
    rate     double precision,
    sequence integer
);
CREATE INDEX IF NOT EXISTS m_rateannouncement_caption_idx ON pbx.m_rateannouncement (lower(caption));
