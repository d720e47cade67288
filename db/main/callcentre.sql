-- Call distribution, agents and the operators' settings.

-- ACD agents.
CREATE TABLE IF NOT EXISTS callcenter.agents (
    name                     text PRIMARY KEY,
    contact                  text,
    status                   text,
    state                    text,
    preferredacd             text,
    preferredcalltype        text,
    agentlastlogginedip      text,
    agentlastlogginedmachine text,
    agentlastlogginedshift   integer,
    agentlastlogginedtime    timestamptz,
    wrap_up_time             integer,
    ag_pv_ringtone           text
);
CREATE INDEX IF NOT EXISTS agents_contact_idx ON callcenter.agents (contact);

-- The agents of each queue.
CREATE TABLE IF NOT EXISTS callcenter.tiers (
    queue    text,
    agent    text,
    level    integer,
    position integer,
    PRIMARY KEY (queue, agent)
);
CREATE INDEX IF NOT EXISTS tiers_agent_idx ON callcenter.tiers (agent);

-- The agents of each ACD queue, by call type.
CREATE TABLE IF NOT EXISTS callcenter.tavrotiers (
    queue    text,
    agent    text,
    contact  text,
    level    integer,
    position integer,
    acdtype  text,  -- NM, AS, AV, AT, AB or AR; null, like acd, for the personal valet
    acd      text
);
CREATE INDEX IF NOT EXISTS tavrotiers_queue_idx ON callcenter.tavrotiers (queue);
CREATE INDEX IF NOT EXISTS tavrotiers_agent_idx ON callcenter.tavrotiers (agent);
CREATE INDEX IF NOT EXISTS tavrotiers_acd_idx ON callcenter.tavrotiers (acd);

-- Agent shifts.
CREATE TABLE IF NOT EXISTS callcenter.m_shift (
    shiftname     text PRIMARY KEY,
    fromtime      time,
    shiftinterval integer,  -- minutes; may be negative
    totime        time
);

-- The machines that agents may work from.
CREATE TABLE IF NOT EXISTS callcenter.m_agentaccessrights (
    ipaddress     text PRIMARY KEY,
    machinename   text,
    farwardcallto text,
    c1            boolean,
    c2            boolean,
    c3            boolean,
    c4            boolean,
    c5            boolean,
    createdby     text,
    modifiedon    timestamp
);

-- The pool of agent queues, of which the lowest free one is taken. The installation fills it.
CREATE TABLE IF NOT EXISTS pbx.m_agentqueue (
    id         integer PRIMARY KEY,
    agentqueue text,
    agent      text  -- null or empty while the queue is free
);
CREATE INDEX IF NOT EXISTS m_agentqueue_agent_idx ON pbx.m_agentqueue (agent);

-- Pickup settings of an ACD.
CREATE TABLE IF NOT EXISTS pbx.m_acdsettings (
    acd             text PRIMARY KEY,
    acdgroup        text,
    allowpickupcall boolean
);

-- The DSS keys of an operator.
CREATE TABLE IF NOT EXISTS pbx.m_ocoperatordsssetting (
    operatorcode      text PRIMARY KEY,
    operatorextension integer,
    acdgroup          text,
    dsslist           text  -- {a,b}
);

-- The DSS keys of a phone.
CREATE TABLE IF NOT EXISTS pbx.m_extensiondss (
    extension text,
    key       integer,
    type      integer,  -- 16 is a busy lamp
    param1    text,
    param2    text,
    param3    text,
    PRIMARY KEY (extension, key)
);
