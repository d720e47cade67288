-- The options of `extension update` that set a number's own columns, in the notation of ../catalogue.sql.

CALL pg_temp.command('extension',
    'update * srtp|zrtp|pcmu|pcma|g722|g723|g726|g729|opus|vp8|h263|h264|autolift|callcentermode|rfa|
        acdvm|isfeedback|flexibletime|acdcallback|misscallredial|calltrace|webapi|noansweroverflowtoboss|
        overflowtoboss|extensionacd|dnibasedrouting|cbr|handleisdncause|allowoverrideholdparty|allowvideocall|
        radiusserver|denypasswordprompt|ringready|tpi|acr|broadcast|multicast|collaboration on|off',
    'update * timezone|filepath|textpath|macaddress|nbhapplication|nbhtransfernum|customdestination|
        parkqueue|attendantqueue|confqueue|failover|queryon|misscalldialdestination|emailId|smsnumber|
        dialnumber|ringbacktone|overridemoh|chimepath|vmgreeting|transfertoagentrbt|dialtype|imeinumber|
        time|parktime|busytime|numberstrip|callerstrip|nettype|currentchannel|controlname|rsuip|alertinfo|
        extgroupmaster|gatewaycontrollercode|camponmusic|applicationid|rlu|gwgroup|accountcode|company|
        department|designation|tenantcode|acdpickupgroup|context|radionetcode|groupcode|logicalplayername|
        physicalplayername reset',
    'update * maxchannel|ringtime|nightringtime|cfnatime|chimeinterval|camponinterval|abartimeout|playerside|
        splitrecordingfile|vmquota|fromtime|totime|day|diallib|dropcode|manufacturer|model',
    'update * calltransfertovm off|all|day|night', 'update * setcamponmode ring|music',
    'update * callwaiting default|on|off', 'update * opracd login|logout', 'update * restore directory',
    'update * daytime sun|mon|tue|wed|thu|fri|sat fromtime|totime reset',
    'update * primaryinbound|primaryoutbound|secondaryinbound|secondaryoutbound day|night reset',
    'update * strategy ra|lia|rr|td|random|awlt|awfc|ao|rp|acd|console|reset', 'update all applicationid reset');
