-- Auto attendants and the day mode.

-- Auto attendants: their prompts, and where each key leads by day and by night.
CREATE TABLE IF NOT EXISTS pbx.autoattendent (
    extension        text PRIMARY KEY,
    welcomefile      text,
    introfile        text,
    noinputfilename  text,
    invalidfilename  text,
    maxretryfilename text,
    access_desc      text,
    onzero           text,
    onone            text,
    ontwo            text,
    onthree          text,
    onfour           text,
    onfive           text,
    onsix            text,
    onseven          text,
    oneight          text,
    onnine           text,
    onzero_night     text,
    onone_night      text,
    ontwo_night      text,
    onthree_night    text,
    onfour_night     text,
    onfive_night     text,
    onsix_night      text,
    onseven_night    text,
    oneight_night    text,
    onnine_night     text,
    onzero_desc      text,
    onone_desc       text,
    ontwo_desc       text,
    onthree_desc     text,
    onfour_desc      text,
    onfive_desc      text,
    onsix_desc       text,
    onseven_desc     text,
    oneight_desc     text,
    onnine_desc      text,
    operator         text,
    operator_night   text,
    onstar           text,
    onhash           text,
    onstar_desc      text,
    onhash_desc      text,
    maxretry         integer,
    maxinput         integer,
    waittime         integer,  -- milliseconds
    defaultxfrday    integer,
    defaultxfrnight  integer,
    ivrlanguage      boolean,
    isparent         boolean,
    ivr_group        text,
    call_type        text
);

-- The text message that a step of an auto attendant sends.
CREATE TABLE IF NOT EXISTS pbx.m_autoattendant_sms (
    accesscode text,
    step       text,
    mode       text,  -- D day, N night
    smsdata    text,
    isactive   boolean,
    PRIMARY KEY (accesscode, step)
);

-- The template of working days and hours, in one row that is made on first use.
CREATE TABLE IF NOT EXISTS pbx.daymod (
    mod      text PRIMARY KEY,  -- always day
    dsun     integer,  -- dsun to dsat: the day's number (Sunday 1) if it is worked, else 0
    dmon     integer,
    dtue     integer,
    dwed     integer,
    dthu     integer,
    dfri     integer,
    dsat     integer,
    fromtime time,
    totime   time,
    timezone text
);
