-- Call-centre queues.

-- Queues.
CREATE TABLE IF NOT EXISTS callcenter.m_queue (
    id                           serial PRIMARY KEY,
    systemname                   text UNIQUE,
    description                  text,
    extension                    text,
    dispositionurl               text,
    thirdpartyurl                text,
    dialingactive                boolean,
    transfermode                 integer,  -- 0 ring, 1 answer
    fromtime                     time,
    totime                       time,
    dsun                         integer,  -- dsun to dsat: the day's number (Sunday 1) if it is worked, else 0
    dmon                         integer,
    dtue                         integer,
    dwed                         integer,
    dthu                         integer,
    dfri                         integer,
    dsat                         integer,
    record                       boolean,
    paceratio                    numeric,
    moh_sound                    text,
    max_wait_time                integer,
    max_wait_time_with_no_agent  integer,
    max_wait_time_with_no_agent_time_reached integer,
    clidialout                   text,
    strategy                     text,
    tier_rules_apply             boolean,
    tier_rule_wait_second        integer,
    tier_rule_no_agent_no_wait   boolean,
    time_base_score              text,
    discard_abandoned_after      integer,
    abandoned_resume_allowed     boolean,
    rbtonagenttrying             boolean,
    allowpickupcall              boolean,
    callattendwaittime           integer,
    nbhcall_mode                 integer,  -- outside business hours: 0 hang up, 1 transfer
    dialoutnum                   text,
    isdialingnbh                 boolean,
    nbhmessage                   text,
    queuemessage                 text,
    greetingmessage              text,
    callbackmessage              text,
    noagentmessage               text,
    nowait_noidleagent           boolean,
    sendsms                      boolean,
    smstext                      text,
    isplayposition               boolean,
    gatewayid                    integer,  -- pbx.m_gatewaymaster.id in the main database
    queue_type                   text
);

-- The switch's agents that numbers and useragents make, which share their names with each other and with logins'
-- (users.m_loginagents): named from before the agent is made until it is removed. An agent that none names was made
-- before the record was kept.
CREATE TABLE IF NOT EXISTS callcenter.m_agentowners (
    name  text PRIMARY KEY,
    owner text NOT NULL CHECK (owner IN ('number', 'useragent'))
);
