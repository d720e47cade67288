-- Directories, phone books, the phone catalogue and channels.

-- The operator console's directory. A number may have several entries.
CREATE TABLE IF NOT EXISTS pbx.m_ocdirectorylist (
    name        text,
    officeext   text,
    designation text,
    email       text,
    department  text,
    acdgroup    text,
    source      text,  -- oc for entries made by command
    createdby   text,
    modifiedby  text,
    modifiedon  timestamp
);
CREATE INDEX IF NOT EXISTS m_ocdirectorylist_officeext_idx ON pbx.m_ocdirectorylist (officeext);

-- Past entries of the operator console's directory.
CREATE TABLE IF NOT EXISTS pbx.t_ocdirectorylisthistory (
    createdby   text,
    name        text,
    officeext   text,
    designation text,
    email       text
);

-- The states that a docket can be given.
CREATE TABLE IF NOT EXISTS pbx.m_docketstatus (
    id          serial PRIMARY KEY,
    description text
);

-- Extension groups.
CREATE TABLE IF NOT EXISTS pbx.m_extgroupmaster (
    id        serial PRIMARY KEY,
    groupcode text UNIQUE,
    groupname text
);

-- Makers of phones. The installation fills it.
CREATE TABLE IF NOT EXISTS pbx.m_manufacturer (
    id          integer PRIMARY KEY,
    code        text,
    description text
);

-- Phone models. The installation fills it.
CREATE TABLE IF NOT EXISTS pbx.m_modeldetail (
    id               integer PRIMARY KEY,  -- never 0, which stands for no model
    modelcode        text,
    manufacturerid   integer,
    modeldescription text,
    UNIQUE (manufacturerid, modelcode)
);

-- The channels between two numbers.
CREATE TABLE IF NOT EXISTS pbx.m_channelmatrix (
    fromnumber numeric,
    tonumber   numeric,
    c1         integer,
    c2         integer,
    c3         integer,
    c4         integer,
    c5         integer,
    PRIMARY KEY (fromnumber, tonumber)
);
CREATE INDEX IF NOT EXISTS m_channelmatrix_tonumber_idx ON pbx.m_channelmatrix (tonumber);

-- Channels.
CREATE TABLE IF NOT EXISTS pbx.m_channelslist (
    channelcode        text PRIMARY KEY,
    channelname        text,
    channeldisplayname text
);

-- The mobile numbers of an extension.
CREATE TABLE IF NOT EXISTS pbx.m_dosanumbermapping (
    extension    text,
    mobilenumber text
);
CREATE INDEX IF NOT EXISTS m_dosanumbermapping_extension_idx ON pbx.m_dosanumbermapping (extension);
CREATE INDEX IF NOT EXISTS m_dosanumbermapping_mobilenumber_idx ON pbx.m_dosanumbermapping (mobilenumber);

-- Personal phone books.
CREATE TABLE IF NOT EXISTS uc.m_ownphonebook (
    createdby    text,  -- the book's owner
    extension    integer,
    firstname    text,
    updatedby    text,
    addressone   text,
    addresstwo   text,
    company      text,
    designation  text,
    phoneoffice  text,
    phonehome    text,
    mobilenumber text,
    faxnumber    text,
    emailid      text,
    PRIMARY KEY (createdby, extension)
);
CREATE INDEX IF NOT EXISTS m_ownphonebook_extension_idx ON uc.m_ownphonebook (extension);
