-- Cluster nodes, remote units, media gateways and resource servers.

-- The nodes of the cluster.
CREATE TABLE IF NOT EXISTS pbx.m_nodeconfiguration (
    nodeid                integer PRIMARY KEY,
    nodeip                text,
    nodename              text,
    servercode            text,
    ipaddress             text,
    netmask               text,
    network               text,
    broadcast             text,
    gateway               text,
    dnsserver             text,
    vertualip             text,
    rlucode               text,
    isprimary             boolean,  -- true for one node at most
    ctrlwithcurrentserver boolean,
    hagroup               integer,
    failovergateway       text
);

-- Remote line units.
CREATE TABLE IF NOT EXISTS pbx.m_control_rluserver (
    rlucode               text PRIMARY KEY,
    virtualip             text,
    ipaddress             text,
    macid                 text,
    location              text,
    rlustatus             boolean,
    fromip                text,
    toip                  text,
    ctrlwithcurrentserver boolean,
    currentstatus         text
);

-- The gateway that a node falls back on to reach a remote line unit.
CREATE TABLE IF NOT EXISTS pbx.m_rlufailovergateway (
    rlufailovercode text PRIMARY KEY,
    servercode      text,
    rlucode         text,
    failovergateway text
);

-- Which nodes serve a remote line unit; profile_name holds the code of the unit.
CREATE TABLE IF NOT EXISTS pbx.m_profilemapping (
    profilemappingcode text PRIMARY KEY,
    profile_name       text,
    servercode         text,
    priority           integer,
    isprimary          boolean,
    UNIQUE (servercode, profile_name)
);

-- WAN links.
CREATE TABLE IF NOT EXISTS waninterfaces (
    code         text PRIMARY KEY,
    routerid     text,
    wanip        text,
    gatewayip    text,
    lastused     timestamp,
    availability boolean,
    active       boolean
);

-- Extensions that live on a remote unit.
CREATE TABLE IF NOT EXISTS pbx.m_rsuextension (
    rsuext text PRIMARY KEY,
    rsuip  text
);

-- For a command of ours, the template of what a remote unit is told. The installation fills it.
CREATE TABLE IF NOT EXISTS pbx.m_rsucommands (
    basecommand text,
    crudoption  text,
    subcommand  text,
    rsucommand  text
);

-- Extra dialplan applications of a gateway.
CREATE TABLE IF NOT EXISTS pbx.m_customgatewayparam (
    commandid integer PRIMARY KEY,
    gwcode    text,
    app       text,
    data      text,
    createdby text
);
CREATE INDEX IF NOT EXISTS m_customgatewayparam_gwcode_idx ON pbx.m_customgatewayparam (gwcode);

-- Fax, recording, conference and other media servers.
CREATE TABLE IF NOT EXISTS pbx.m_resourceservers (
    resourcetypecode    text PRIMARY KEY,
    resourcetype        text,  -- fax, rec, conf, acd, vm, cms or siprec
    ipaddress           cidr,  -- management address
    limits              integer,
    createdby           text,
    active              boolean,
    priority            integer,
    vertualip           cidr,
    ip                  cidr,
    fromtime            time,
    totime              time,
    timezone            text,
    sipport             integer,
    internalstartport   integer,
    internalstartedport integer,
    externalstartport   integer,
    externalstartedport integer,
    contactnumber       text,
    recordingmode       integer,
    localrecording      boolean
);

-- Media gateways.
CREATE TABLE IF NOT EXISTS pbx.mediagateway (
    id             serial PRIMARY KEY,
    type           text,
    ip             text,
    macaddress     text,
    description    text,
    isrsu          boolean,
    active         boolean,
    noofport       text,
    url            text,
    accessuserid   text,
    accessport     integer,
    accesspassword text,  -- MD5
    taillength     integer
);
