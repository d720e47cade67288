-- The object words of cli/cos/, in the notation of ../catalogue.sql. The shell refuses a word that has no row.

CALL pg_temp.command('accesscode', 'create * authorizecall|patchmecall|callback', 'delete', 'read all',
    'update * gwcode', 'update * did reset');

CALL pg_temp.command('actioncode', 'create|delete', 'read all|list');

CALL pg_temp.command('alarm', 'create|delete * na|da|fa time', 'read all');

CALL pg_temp.command('code', 'read all|list', 'update * vmacs reset',
    'create|delete * ic|local|std|isd|cfa|caf|cfna|cfb|dnd|pwc|fm|vmacs|vmwacs',
    'update * ic|local|std|isd|cfa|caf|cfna|cfb|dnd|pwc|fm|vmacs|vmwacs denypasswordprompt on|off');

CALL pg_temp.command('denylist', 'add|read', 'delete all');

CALL pg_temp.command('dialcode', 'read all|intercom|local|std|isd',
    'update * intercom|local|std|isd', 'update reset intercom|local|std|isd');

CALL pg_temp.command('dod', 'read all');

CALL pg_temp.command('nbh', 'create|delete', 'read all');

CALL pg_temp.command('outboundcos', 'create|delete', 'read all',
    'update * gateway|allowpa|allowec|allowtenant|cosgroup|snmptrap reset',
    'update * isd|std|local|ic|cpe|cpg|vmacs|vm|sep|arb|cf|bgn|ibe|acdpickup|parkconf|beepconf|t2txfr|
        exttransfer|confmoderator|restrictinternalcli|restrictexternalcli|secretarybypass|trunkbargin|campon|
        callbackafterhold|paging|cliforwardontransfer|whisper|groupconference|dropcall|overrideibedtmf|rdl|tac|
        extensionservice|longtalkbeep|callpark|trunkfailover|transferrecall|allowbgm|forcednd|manualdnd|
        callforwardexternal|ard|cb on|off');

-- The shell compares the object word exactly, and the usage texts spell this one both ways.
CALL pg_temp.command('phoneStatus', 'create|delete', 'read all', 'update * status|filename');
CALL pg_temp.command('phonestatus', 'create|delete', 'read all', 'update * status|filename');

CALL pg_temp.command('pulsemaster', 'create|delete', 'read all', 'update * pulse|rate|fromtime|totime');

CALL pg_temp.command('systemconfig',
    'read misscall|callback|ringbackmusic|transferringbackmusic|qlvconf|allowrtpstream|systemdefault|cms',
    'update misscall isdial|dialfirstcaller on|off', 'update misscall misscalldialprefix reset',
    'update misscall redialinterval|redialcount|starttime|endtime|dialdefaultnum|noofolddaydial|misscalldialmaxdigit',
    'update cms cmsnorepeat|cmsownext|duplicatecms on|off', 'update cms cmsmaxdigit',
    'update callback noofolddaycallback|maxtry', 'update ringbackmusic|transferringbackmusic india|us|reset',
    'update voicemessageremainderconnectto|qlvvoicemail|qlvlogger|qlvauthuser reset',
    'update voicemessageremaindertime|autoredialinterval', 'update allowrtpstream on|off');
