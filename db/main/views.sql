-- The keys that the shell offers after read, update and delete, by object word in lower case. Where read takes another
-- word than update and delete (cbr, nbh, code ...), theirs is the key. Records of the other databases are out of reach.
-- Every branch gives a constant word and a text, so that a query for one word reads one table.
CREATE OR REPLACE VIEW pbx.v_commandcrudkeys AS
SELECT crudkeytype, commandcrudkey FROM (
    SELECT 'accesscode'::text, extension FROM pbx.extensions
        WHERE extension_type IN ('tac', 'gtac', 'ptac', 'ctac')
    UNION ALL SELECT 'accessright', ipaddress FROM callcenter.m_agentaccessrights
    UNION ALL SELECT 'acd', extension FROM pbx.extensions WHERE extension_type = 'acd'
    UNION ALL SELECT 'acd2agent', name FROM callcenter.agents
    UNION ALL SELECT 'acdsetting', acd FROM pbx.m_acdsettings
    UNION ALL SELECT 'actioncode', extension FROM pbx.extensions
        WHERE extension_type IN (SELECT shortcode FROM pbx.m_actioncodelist WHERE codetype = 'ac')
    UNION ALL SELECT 'agentshift', shiftname FROM callcenter.m_shift
    UNION ALL SELECT 'alarm', phonenumber FROM pbx.m_alarmdetail WHERE isactive
    UNION ALL SELECT 'alarmcode', extension FROM pbx.extensions
        WHERE extension_type IN (SELECT alarmcode FROM pbx.m_alarmtype)
    UNION ALL SELECT 'allowdenylist', cos FROM pbx.outboundcos
    UNION ALL SELECT 'announcement', extension FROM pbx.extensions WHERE extension_type = 'pa'
    UNION ALL SELECT 'autoattendant', extension FROM pbx.extensions WHERE extension_type = 'autoattendant'
    UNION ALL SELECT 'autoattendantsms', accesscode FROM pbx.m_autoattendant_sms
    UNION ALL SELECT 'cbr', id::text FROM pbx.clibasedrouting
    UNION ALL SELECT 'channel', channelcode FROM pbx.m_channelslist
    UNION ALL SELECT 'channelmatrix', fromnumber::text FROM pbx.m_channelmatrix
    UNION ALL SELECT 'code', extension FROM pbx.extensions
        WHERE extension_type IN (SELECT shortcode FROM pbx.codemaster)
    UNION ALL SELECT 'codeblue', extension FROM pbx.extensions WHERE extension_type = 'codeblue'
    UNION ALL SELECT 'company', code FROM billing.m_company
    UNION ALL SELECT 'companydirectory', '"' || officeext || '"' FROM pbx.m_vipmaster
    UNION ALL SELECT 'conference', extension FROM pbx.extensions WHERE extension_type = 'conference'
    UNION ALL SELECT 'conferenceroom', roomname FROM pbx.m_conferenceroom
    UNION ALL SELECT 'controlrlu', rlucode FROM pbx.m_control_rluserver
    UNION ALL SELECT 'cosgroup', cosgroup FROM pbx.cosgroup
    UNION ALL SELECT 'denylist', number FROM pbx.denylist
    UNION ALL SELECT 'department', code FROM billing.m_department
    UNION ALL SELECT 'designation', code FROM billing.m_designation
    UNION ALL SELECT 'did', did_number FROM pbx.didmapping
    UNION ALL SELECT 'dnibasedrouting', code FROM pbx.dnibasedrouting
    UNION ALL SELECT 'docketstatus', id::text FROM pbx.m_docketstatus
    UNION ALL SELECT 'dod', dod_number FROM pbx.didmapping
    UNION ALL SELECT 'dosamapping', extension FROM pbx.m_dosanumbermapping
    UNION ALL SELECT 'dss', extension FROM pbx.m_extensiondss
    UNION ALL SELECT 'emergencyconference', extension FROM pbx.extensions WHERE extension_type = 'ec'
    UNION ALL SELECT 'extension', extension FROM pbx.extensions
    UNION ALL SELECT 'extgroupmaster', groupcode FROM pbx.m_extgroupmaster
    UNION ALL SELECT 'gateway', gwcode FROM pbx.m_gatewaymaster
    UNION ALL SELECT 'gatewaycontroller', gatewaycode FROM pbx.m_gatewaycontroller
    UNION ALL SELECT 'group', ext_groupid FROM pbx.extensions
    UNION ALL SELECT 'groupconference', extension FROM pbx.extensions WHERE extension_type = 'gconf'
    UNION ALL SELECT 'gwcustomdata', commandid::text FROM pbx.m_customgatewayparam
    UNION ALL SELECT 'gwinbound', gwcode FROM pbx.inboundgateway
    UNION ALL SELECT 'inboundcos', cos FROM pbx.inboundcos
    UNION ALL SELECT 'mediagateway', id::text FROM pbx.mediagateway
    UNION ALL SELECT 'membergroup', groupcode FROM pbx.m_groupmaster
    UNION ALL SELECT 'nbh', id::text FROM pbx.nonworkingday
    UNION ALL SELECT 'node', nodeid::text FROM pbx.m_nodeconfiguration
    UNION ALL SELECT 'ocdss', operatorcode FROM pbx.m_ocoperatordsssetting
    UNION ALL SELECT 'outboundcos', cos FROM pbx.outboundcos
    UNION ALL SELECT 'pbxacd', extension FROM pbx.extensions WHERE extension_type = 'pbxacd'
    UNION ALL SELECT 'phonebook', extension::text FROM uc.m_ownphonebook
    UNION ALL SELECT 'phonestatus', extension FROM pbx.extensions WHERE extension_type = 'phonestatus'
    UNION ALL SELECT 'profilemapping', profilemappingcode FROM pbx.m_profilemapping
    UNION ALL SELECT 'pulsemaster', pulsecode FROM pbx.m_pulsemaster
    UNION ALL SELECT 'radionet', netcode FROM pbx.m_radionetmaster
    UNION ALL SELECT 'rateannounce', caption FROM pbx.m_rateannouncement
    UNION ALL SELECT 'resourceserver', resourcetypecode FROM pbx.m_resourceservers
    UNION ALL SELECT 'rlu', rlucode FROM pbx.m_control_rluserver
    UNION ALL SELECT 'rlufailovergateway', rlufailovercode FROM pbx.m_rlufailovergateway
    UNION ALL SELECT 'rsuext', rsuext FROM pbx.m_rsuextension
    UNION ALL SELECT 'switchacd', extension FROM pbx.extensions WHERE extension_type = 'switchacd'
    UNION ALL SELECT 'tenantcode', code FROM pbx.m_tenantmaster
    UNION ALL SELECT 'uc', extension FROM pbx.extensions WHERE extension_type = 'uc'
    UNION ALL SELECT 'user', loginid FROM users.m_users
    UNION ALL SELECT 'vgcode', extension FROM pbx.extensions
        WHERE extension_type IN (SELECT shortcode FROM pbx.m_actioncodelist WHERE codetype = 'vg')
    UNION ALL SELECT 'vip', officeext FROM pbx.m_vipmaster
    UNION ALL SELECT 'vmgroup', extension FROM pbx.extensions WHERE extension_type = 'vmgroup'
    UNION ALL SELECT 'voicestream', servercode FROM pbx.rtpstreamserver
    UNION ALL SELECT 'wangateway', code FROM waninterfaces
) AS keys (crudkeytype, commandcrudkey)
WHERE commandcrudkey <> '';
