-- IMS subscribers. Every row carries its extension's number, by which it is removed.

-- Subscriptions.
CREATE TABLE IF NOT EXISTS imsu (
    id                     int AUTO_INCREMENT PRIMARY KEY,
    extension_number       varchar(255),
    name                   varchar(255),  -- the IMSI
    scscf_name             varchar(255),
    diameter_name          varchar(255),
    id_capabilities_set    int,
    id_preferred_scscf_set int,
    INDEX (extension_number)
);

-- Private identities, with their keys.
CREATE TABLE IF NOT EXISTS impi (
    id                     int AUTO_INCREMENT PRIMARY KEY,
    extension_number       varchar(255),
    id_imsu                int,
    identity               varchar(255),  -- IMSI@domain
    k                      blob,
    amf                    blob,
    op                     blob,
    opc                    blob,
    auth_scheme            int,
    default_auth_scheme    int,
    zh_uicc_type           int,
    zh_key_life_time       int,
    zh_default_auth_scheme int,
    sqn                    varchar(255),
    ip                     varchar(255),
    line_identifier        varchar(255),
    INDEX (extension_number),
    INDEX (identity)
);

-- Public identities.
CREATE TABLE IF NOT EXISTS impu (
    id               int AUTO_INCREMENT PRIMARY KEY,
    extension_number varchar(255),
    identity         varchar(255),  -- sip: or tel:
    type             int,
    barring          int,
    user_state       int,
    id_sp            int,
    id_charging_info int,
    psi_activation   int,
    can_register     int,
    id_implicit_set  int,
    INDEX (extension_number),
    INDEX (identity)
);

-- The public identities of a private one.
CREATE TABLE IF NOT EXISTS impi_impu (
    extension_number varchar(255),
    id_impi          int,
    id_impu          int,
    INDEX (extension_number)
);

-- The networks in which a public identity may register.
CREATE TABLE IF NOT EXISTS impu_visited_network (
    extension_number   varchar(255),
    id_impu            int,
    id_visited_network int,
    INDEX (extension_number)
);

-- Service profiles, of which the lowest is used.
CREATE TABLE IF NOT EXISTS sp (
    id int PRIMARY KEY
);

-- Networks, by IMS domain.
CREATE TABLE IF NOT EXISTS visited_network (
    id       int PRIMARY KEY,
    identity varchar(255) UNIQUE
);

-- A subscriber needs a service profile and a network. Only an empty table is given one; 001 marks a test network.
INSERT INTO sp (id) SELECT 1 FROM DUAL WHERE NOT EXISTS (SELECT * FROM sp);

INSERT INTO visited_network (id, identity)
SELECT 1, 'ims.mnc001.mcc001.3gppnetwork.org' FROM DUAL WHERE NOT EXISTS (SELECT * FROM visited_network);
