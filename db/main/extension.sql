-- Numbers of every kind, and what hangs on one number.

-- The number plan: one row for each number, of whatever kind.
CREATE TABLE IF NOT EXISTS pbx.extensions (
    extension                    text PRIMARY KEY,  -- need not be numeric: *, #, - and leading zeros occur
    extension_type               text,  -- phone, acd, tac ... or the short code of a feature or an action
    extension_subtype            text,
    password                     text,  -- MD5 of number and PIN
    sip_password                 text,  -- enciphered
    vm_password                  text,
    extension_ip                 text,
    extension_port               text,
    callcontext                  text,
    data                         text,  -- depends on the kind: contact, gateway code, queue, member list ...
    remoteuserip                 text,
    remoteusertype               text,
    rlucode                      text,
    side                         integer,  -- no default: "extension delete all" takes every row above 0
    ringtime                     integer,
    callwaitingstatus            integer,  -- 0 default, 1 off, 2 on
    nightinboundcos              text,
    dayinboundcos                text,
    dayoutboundcos               text,
    nightoutboundcos             text,
    enablevideocall              boolean,
    record                       boolean,
    timezone                     text,  -- without a zone and both times there are no office hours
    fromtime                     time,
    totime                       time,
    flexibletimings              boolean,
    sunfromtime                  time,
    suntotime                    time,
    monfromtime                  time,
    montotime                    time,
    tuefromtime                  time,
    tuetotime                    time,
    wedfromtime                  time,
    wedtotime                    time,
    thufromtime                  time,
    thutotime                    time,
    frifromtime                  time,
    fritotime                    time,
    satfromtime                  time,
    sattotime                    time,
    dsun                         integer,  -- dsun to dsat: the day's number (Sunday 1) if it is worked, else 0
    dmon                         integer,
    dtue                         integer,
    dwed                         integer,
    dthu                         integer,
    dfri                         integer,
    dsat                         integer,
    nonworkingapp                text,
    nonworkingdata               text,
    collaboration                boolean,
    primarydayinboundcos         text,
    primarydayoutboundcos        text,
    primarynightinboundcos       text,
    primarynightoutboundcos      text,
    secondarydayinboundcos       text,
    secondarydayoutboundcos      text,
    secondarynightinboundcos     text,
    secondarynightoutboundcos    text,
    videocall                    boolean,  -- media bypass
    kvalue                       text,
    opopc                        text,
    imsi                         text,
    sgwuser                      boolean,
    homerlucode                  text,
    assigneduser                 text,
    pforkstr                     text,
    secretary                    text,
    mastercli                    text,
    phonestatus                  text,
    timeoutinsecond              integer,
    name                         text,
    ext_groupid                  text,
    column3                      text,
    column4                      text,
    column5                      text,
    column6                      text,
    column7                      text,
    manufacturerid               integer,
    modeldetailid                integer,  -- 0 for no model
    outboundgatewaygroup         text,
    acdpickupgroup               text,
    accountcode                  text,
    company                      text,
    department                   text,
    designation                  text,
    column11                     text,  -- tenant id
    anonymous_call_rejection     boolean,
    strategy                     text,
    applicationid                text,
    canbroadcast                 boolean,
    canmulticast                 boolean,
    radionetcode                 text,
    groupcode                    text,
    logicalplayername            text,
    physicalplayername           text,
    column12                     text,
    calltransfertovm             integer,  -- 0 off, 1 all, 2 day, 3 night
    parkexpiryinterval           integer,
    busyreleaseinterval          integer,
    vmdiskquota                  integer,
    extgroup_code                text,
    gatewaycontrollercode        text,
    column1                      text,
    column2                      text,
    macid                        text,
    destinationstrip             text,
    callerstrip                  text,
    maxchannel                   integer,
    nightringtime                integer,
    cfnatime                     integer,
    chimeinterval                integer,
    campon_retry_interval        integer,
    abar_timeout                 integer,
    customedestination           text,
    column8                      text,
    column9                      text,
    column10                     text,
    failover                     text,
    queryon                      text,
    misscalldialdestination      text,
    emailid                      text,
    smsnumber                    text,
    dialnumber                   text,
    ringbacktone                 text,
    overridemoh                  text,
    chimepath                    text,
    personalvmgreeting           text,
    transfertoagent_ringback     text,
    dialtype                     text,
    imeinumber                   text,
    nettype                      text,
    currentchannel               text,
    controlname                  text,
    alertinfo                    text,
    splitrecordingfile_inminutes integer,
    campon_holdmusic             text,
    srtp                         boolean,
    zrtp                         boolean,
    pcmu                         boolean,
    pcma                         boolean,
    g722                         boolean,
    g723                         boolean,
    g726                         boolean,
    g729                         boolean,
    opus                         boolean,
    vp8                          boolean,
    h263                         boolean,
    h264                         boolean,
    autolift                     boolean,
    iscallcenterbased            boolean,
    restrictfeatureaccess        boolean,
    voicemail                    boolean,
    isfeedback                   boolean,
    acdcallback                  boolean,
    misscallredial               boolean,
    calltrace                    boolean,
    webapi                       boolean,
    noansweroverflowtoboss       boolean,
    overflowtoboss               boolean,
    isextensionbasedacd          boolean,
    dnibasedrouting              boolean,
    isclibaserouting             boolean,
    handleisdncause              boolean,
    calleroverridetoholdparty    boolean,
    denypwdprompt                boolean,
    ringready                    boolean,
    tpi                          boolean,
    iscampon_mode                boolean,  -- true ring, false music
    xmppid                       text,
    xmpppassword                 text,
    confirmationwavfile          text,
    wavfilename                  text,
    welcomegreeting              text,
    confpwd                      text,
    conferencemode               boolean,  -- true mute
    smstext                      text,
    url                          text,
    configemailid                text,
    noofretry                    integer,
    retryintervalinms            integer,
    retryvoicemessage            integer,
    noanssmstry                  integer,
    codebluesentsmsconfig        integer,  -- 0 never, 1 always, 2 on no answer
    issent                       boolean
);
CREATE INDEX IF NOT EXISTS extensions_extension_type_idx ON pbx.extensions (extension_type);
CREATE INDEX IF NOT EXISTS extensions_assigneduser_idx ON pbx.extensions (assigneduser);
CREATE INDEX IF NOT EXISTS extensions_ext_groupid_idx ON pbx.extensions (ext_groupid);
CREATE INDEX IF NOT EXISTS extensions_groupcode_idx ON pbx.extensions (groupcode);
CREATE INDEX IF NOT EXISTS extensions_feature_codes_idx ON pbx.extensions (data) WHERE data = 'pbxservice';

-- One row for each routable number, with its outside numbers.
CREATE TABLE IF NOT EXISTS pbx.didmapping (
    ext_number    text,  -- not a key: a row left over from a deleted number must not block a new one
    did_number    text,  -- not unique: a cleared one is the empty text
    dod_number    text,
    outbound_name text
);
CREATE INDEX IF NOT EXISTS didmapping_ext_number_idx ON pbx.didmapping (ext_number);
CREATE INDEX IF NOT EXISTS didmapping_did_number_idx ON pbx.didmapping (did_number);
CREATE INDEX IF NOT EXISTS didmapping_dod_number_idx ON pbx.didmapping (dod_number);

-- The services that are switched on for a number.
CREATE TABLE IF NOT EXISTS pbx.extensions_services (
    extension    text,
    service_code text,
    data         text  -- forwarding target
);
CREATE INDEX IF NOT EXISTS extensions_services_extension_idx ON pbx.extensions_services (extension, service_code);

-- Name changes that the LDAP directory has yet to fetch.
CREATE TABLE IF NOT EXISTS pbx.t_pendingforldapsync (
    extension      text,
    displayname    text,
    changingsource text
);
