-- Classes of service, codes and the settings of the whole exchange.

-- Outbound classes of service: what a caller may do.
CREATE TABLE IF NOT EXISTS pbx.outboundcos (
    id                     serial PRIMARY KEY,
    cos                    text UNIQUE,
    isd                    boolean,
    std                    boolean,
    loc                    boolean,
    ic                     boolean,
    cpe                    boolean,
    cpg                    boolean,
    vmacs                  boolean,
    vm                     boolean,
    sep                    boolean,
    arb                    boolean,
    cf                     boolean,
    bgn                    boolean,
    ibe                    boolean,
    acdpickup              boolean,
    parkconf               boolean,
    conferencebeep         boolean,
    trunktotrunktrfr       boolean,
    extensiontransfer      boolean,
    isconferencemoderator  boolean,
    cliinternalblock       boolean,
    cliexternalblock       boolean,
    secretarybypass        boolean,
    trunkbargin            boolean,
    campon                 boolean,
    allowcallbackafterhold boolean,
    paging                 boolean,
    cliforwardontransfer   boolean,
    whisper                boolean,
    gconfcall              boolean,
    dropcall               boolean,
    overrideibedtmf        boolean,
    rdl                    boolean,
    tac                    boolean,
    allowextensionservice  boolean,
    longtalkbeep           boolean,
    callpark               boolean,
    trunkfailover          boolean,
    transferrecall         boolean,
    allowbgm               boolean,
    forceddnd              boolean,
    manualdnd              boolean,
    callforwardexternal    boolean,
    ard                    boolean,
    cb                     boolean,
    outboundgroupgw        text,  -- from here on, comma-separated lists
    allowpa                text,
    allowemergencyconf     text,
    allowtenant            text,
    cosgroup               text,
    snmptrapenabledon      text
);

-- The features that can be given an access code. The short code is the extension_type of such a code.
CREATE TABLE IF NOT EXISTS pbx.codemaster (
    shortcode   text PRIMARY KEY,
    description text
);

-- The actions that can be given a code. The short code is the extension_type of such a code.
CREATE TABLE IF NOT EXISTS pbx.m_actioncodelist (
    shortcode   text,
    description text,
    codetype    text  -- ac action code, vg voice guidance
);

-- Holidays of a number, and what serves its calls then.
CREATE TABLE IF NOT EXISTS pbx.nonworkingday (
    id          serial PRIMARY KEY,
    extension   text,
    timezone    text,
    servingapp  text,
    servingdata text,
    callingdate date,
    fromtime    time,
    totime      time
);
CREATE INDEX IF NOT EXISTS nonworkingday_extension_idx ON pbx.nonworkingday (extension);

-- Numbers barred for the whole exchange.
CREATE TABLE IF NOT EXISTS pbx.denylist (
    number text PRIMARY KEY
);

-- Charging pulses by gateway, number range and time of day.
CREATE TABLE IF NOT EXISTS pbx.m_pulsemaster (
    pulsecode text PRIMARY KEY,
    gateway   text,
    range     text,
    fromtime  time,
    totime    time,
    pulse     integer,
    rate      text
);
CREATE INDEX IF NOT EXISTS m_pulsemaster_gateway_idx ON pbx.m_pulsemaster (gateway, range);

-- The settings of the whole exchange, in one row.
CREATE TABLE IF NOT EXISTS pbx.m_systemconfigs (
    id                         integer PRIMARY KEY,
    clicommandalarm            boolean,
    ismisscalldial             boolean,
    misscallredialinterval     integer,
    misscallredialcount        integer,
    misscalldialstarttime      timestamp,
    misscalldialendtime        timestamp,
    misscalldialdefaultnumber  text,
    noofoldday_misscalldial    integer,
    ismisscalldialfirstcaller  boolean,
    misscalldialprefix         text,
    misscalldialmaxdigit       integer,
    noofoldday_callback        integer,
    maxtry_callback            integer,
    rbtfile                    text,
    transferringbackmusic      text,
    qlv_vmmwicode              text,
    qlv_loggercode             text,
    qlv_authuser               text,
    alllowrtpstream            boolean,
    voicemessage_remaindertime integer,
    autorepeatdialinterval     integer,
    remaindercallconnectto     text,
    cmsnorepeat                boolean,
    cmsownext                  boolean,
    cmsmaxdigit                integer,
    isduplicatecms             boolean
);

-- The kinds of alarm call.
CREATE TABLE IF NOT EXISTS pbx.m_alarmtype (
    id              serial PRIMARY KEY,
    alarmcode       text UNIQUE,
    description     text,
    active          boolean,
    retrycount      integer,
    retrydelay      integer,
    defaultlanguage text,
    defaultfile     text
);

-- Scheduled alarm calls.
CREATE TABLE IF NOT EXISTS pbx.m_alarmdetail (
    id                      serial PRIMARY KEY,
    alarmsource             text,
    alarmtypeid             integer,
    phonenumber             text,
    scheduleddate           date,
    scheduledtime           time,
    repeatalarm             integer,
    languagecode            text,
    isactive                boolean,
    alarmtypecode           text,
    mon                     integer,  -- mon to sun: 0 or 1
    tue                     integer,
    wed                     integer,
    thu                     integer,
    fri                     integer,
    sat                     integer,
    sun                     integer,
    filepath                text,
    retrycount              integer,
    retrydelay              integer,
    scheduleddatetime_epoch bigint
);
CREATE INDEX IF NOT EXISTS m_alarmdetail_phonenumber_idx ON pbx.m_alarmdetail (phonenumber);

-- The dial prefixes, in one row that is made on first use.
CREATE TABLE IF NOT EXISTS pbx.m_dialcodelist (
    intercom text DEFAULT '',
    local    text DEFAULT '',
    std      text DEFAULT '',
    isd      text DEFAULT ''
);

-- Reference rows. Each is added where it is missing, and never overwritten.

INSERT INTO pbx.m_systemconfigs (id, clicommandalarm)
SELECT 1, false WHERE NOT EXISTS (SELECT FROM pbx.m_systemconfigs);

INSERT INTO pbx.m_alarmtype (alarmcode, description, active, retrycount, retrydelay, defaultlanguage)
SELECT alarmcode, description, true, 3, 60, 'en' FROM (VALUES
    ('na', 'Normal alarm'),
    ('da', 'Daily alarm'),
    ('fa', 'Future alarm')
) AS wanted (alarmcode, description)
WHERE NOT EXISTS (SELECT FROM pbx.m_alarmtype WHERE alarmcode = wanted.alarmcode);

-- No short code below may equal a kind of number (phone, tac, pa ...): its delete would remove such numbers.

INSERT INTO pbx.codemaster (shortcode, description)
SELECT * FROM (VALUES
    ('ic',     'Intercom dialling'),
    ('local',  'Local dialling'),
    ('std',    'National dialling'),
    ('isd',    'International dialling'),
    ('cfa',    'Call forward all'),
    ('caf',    'Cancel all facilities'),
    ('cfna',   'Call forward on no answer'),
    ('cfb',    'Call forward on busy'),
    ('dnd',    'Do not disturb'),
    ('pwc',    'Password change'),
    ('fm',     'Follow me'),
    ('vmacs',  'Voicemail access'),
    ('vmwacs', 'Voicemail access without password')
) AS wanted (shortcode, description)
WHERE NOT EXISTS (SELECT FROM pbx.codemaster WHERE shortcode = wanted.shortcode);

INSERT INTO pbx.m_actioncodelist (codetype, shortcode, description)
SELECT * FROM (VALUES
    ('ac', 'cpe',      'Call pickup extension'),
    ('ac', 'cpg',      'Call pickup group'),
    ('ac', 'park',     'Call park'),
    ('ac', 'rdl',      'Last number redial'),
    ('vg', 'vgtime',   'Speak the time'),
    ('vg', 'vgdate',   'Speak the date'),
    ('vg', 'vgnumber', 'Speak the own number')
) AS wanted (codetype, shortcode, description)
WHERE NOT EXISTS (SELECT FROM pbx.m_actioncodelist WHERE shortcode = wanted.shortcode);
