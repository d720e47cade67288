-- The operator console.

-- Operators.
CREATE TABLE IF NOT EXISTS callcenter.operatormaster (
    operatorcode     text PRIMARY KEY,
    extension        text,
    landingextension text,  -- a number of kind ocgroup
    serialcall       text,
    ab               text,
    av               text,
    at               text,
    "as"             text,
    operatorstatus   text,
    operatormode     integer  -- 0 or null: without a hard phone
);
CREATE INDEX IF NOT EXISTS operatormaster_landingextension_idx ON callcenter.operatormaster (landingextension);
CREATE INDEX IF NOT EXISTS operatormaster_extension_idx ON callcenter.operatormaster (extension);

-- The history of the operators' states.
CREATE TABLE IF NOT EXISTS callcenter.ocoperatorloginstatus (
    operatorcode      text,
    operatorextension text,
    operatorstatus    text
);

-- The console's short keys. The installation fills it.
CREATE TABLE IF NOT EXISTS callcenter.ocapicalllist (
    id          serial PRIMARY KEY,
    shortkey    text,
    apiname     text,
    description text
);
