-- Gateways to the outside, and the routing of calls that come in.

-- Outbound trunk gateways.
CREATE TABLE IF NOT EXISTS pbx.m_gatewaymaster (
    id                    serial PRIMARY KEY,
    gwcode                text UNIQUE,
    gwgroup               text,
    gwtype                text,
    gwname                text,
    gwrange               text,
    dialstring            text,
    maxchannel            integer,
    calltimeout           integer,
    callerstrip           text,
    numberstrip           text,
    pulseinsecond         integer,
    pulserate             integer,
    tenantcode            text,  -- tenant id, or the empty text
    isrecording           boolean,
    qsig                  boolean,
    allowextendtime       boolean,
    minduration           integer,
    enhancedduration      integer,
    beepinterval          integer,
    nmscac                boolean,
    efficiencyper         integer,
    failovermaxtry        integer,
    failovertry           integer,
    priority              integer,
    peertopeer            boolean,
    codec                 text,
    prefix                text,
    maxoutdigit           integer,
    gatewaycontrollercode text,
    failoverisdncause     text,
    handleisdncause       boolean,
    failovernumber        text,
    cac_bandwidth         numeric,
    gatewaytestingcli     text,
    gatewaytestingnumber  text,
    ext_failover_timeout  integer,
    tollfree              boolean,
    allowdtmftone         boolean,
    cliprefix             text
);
CREATE INDEX IF NOT EXISTS m_gatewaymaster_gwgroup_idx ON pbx.m_gatewaymaster (gwgroup);

-- Inbound gateways.
CREATE TABLE IF NOT EXISTS pbx.inboundgateway (
    gwcode                   text PRIMARY KEY,
    gwtype                   text,
    gwname                   text,
    gwparam                  text,
    isenable                 boolean,
    isclibaserouting         boolean,
    outboundgroupgw          text,
    isrecording              boolean,
    cuttime                  integer,  -- 0 is off
    numberstrip              text,
    qsig                     boolean,
    tenantcode               text,  -- tenant id, or the empty text
    inboundcos               text,
    did                      text,
    maxchannel               integer,
    peertopeer               boolean,
    codec                    text,
    restrictfeatureaccess    boolean,
    callerstrip              text,
    ringbacktone             text,
    ringready                boolean,
    outboundcos              text,
    anonymous_call_rejection boolean,
    maxcallerdigit           integer,
    customdestination        text,
    dnibasedrouting          boolean,
    gatewaycontrollercode    text,
    handleisdncause          boolean,
    misscallredial           boolean,
    namereplacewithcaller    boolean
);

-- Inbound classes of service: what may happen to a call for a number.
CREATE TABLE IF NOT EXISTS pbx.inboundcos (
    cos                       text PRIMARY KEY,
    dnd                       boolean,
    cfa                       boolean,
    cfna                      boolean,
    cfb                       boolean,
    pr                        boolean,
    vm                        boolean,
    fm                        boolean,
    caf                       boolean,
    cb                        boolean,
    restrictfeatureaccess     boolean,
    acr                       boolean,
    autorepeatdial            boolean,
    busyindication            boolean,
    overrideibedtmf           boolean,
    allowgd                   boolean,
    allowtrunkinwardcall      boolean,
    unma                      boolean,
    callback_on_busy          boolean,
    callback_on_noanswer      boolean,
    callback_on_notregistered boolean,
    allowbossonly             boolean,
    snmptrapenabledon         text
);

-- Destinations that are replaced for the classes of a group.
CREATE TABLE IF NOT EXISTS pbx.cosgroup (
    cosgroup           text PRIMARY KEY,
    initialdestination text,
    newdestination     text
);

-- Channel limits shared by several gateways.
CREATE TABLE IF NOT EXISTS pbx.m_gatewaycontroller (
    gatewaycode  text PRIMARY KEY,
    description  text,
    channellimit integer,
    rcoc         boolean
);

-- Routing by dialled number.
CREATE TABLE IF NOT EXISTS pbx.dnibasedrouting (
    code           text PRIMARY KEY,
    callee         text,
    routingno      text,
    gwinboundgroup text,  -- gwcode of an inbound gateway
    fromtime       time,
    totime         time,
    UNIQUE (callee, gwinboundgroup)
);

-- Routing by calling number.
CREATE TABLE IF NOT EXISTS pbx.clibasedrouting (
    id        serial PRIMARY KEY,
    caller    text,
    routingno text,
    fromtime  time,
    totime    time
);
CREATE INDEX IF NOT EXISTS clibasedrouting_caller_idx ON pbx.clibasedrouting (caller);
