-- The object words of cli/callcentre/, in the notation of ../catalogue.sql. The shell refuses a word that has no row.

CALL pg_temp.command('accessright', 'create|delete', 'read all',
    'update * available|busy|break|tea|logout on|off', 'update * name|forwardto reset');

CALL pg_temp.command('acd', 'create|delete|config|reload', 'read all',
    'update * queue', 'update * did|failover reset', 'update * nightmode hangup|transfer');

CALL pg_temp.command('acd2agent', 'create|delete', 'read all', 'update * add|delete tiers',
    'update * contact|status|state|preferredacd|preferredcalltype|agentlastlogginedip|agentlastlogginedmachine|
        personalvalet reset',
    'update * agentlastlogginedshift|agentlastlogginedtime|wrapuptime');

CALL pg_temp.command('acdsetting', 'create|delete', 'read all', 'update * acp on|off');

CALL pg_temp.command('agentshift', 'create * interval', 'delete', 'read all', 'update * starttime|interval');

CALL pg_temp.command('dss', 'create * 1|2|3|4 blf', 'delete|read * 1|2|3|4', 'read all',
    'update * 1|2|3|4 dsstype blf', 'update * 1|2|3|4 code|extcode reset');

CALL pg_temp.command('ocdir', 'create|update');

CALL pg_temp.command('ocdss', 'update|delete');

CALL pg_temp.command('pbxacd', 'create|delete', 'read all', 'update * add|delete member',
    'update * queue|failover|nbhmessage|nbhapp|nbhdata|wellcomegreeting reset', 'update * vm|rec on|off',
    'update * maxwaittime', 'update * strategy ringall|roundrobin');

CALL pg_temp.command('queue', 'create', 'read all',
    'update * rec|tier|tiernoagentnowait|agentrbt|allowpickup|abdresumeallow|dialactive|nbh|sendsms|playposition|
        nowaitnoidleagent on|off',
    'update * moh|callerid|greetingmsg|nbhmessage|queuemessage|dispositionurl|callback|textsms|description|
        noagentmessage|thirdpartyurl reset',
    'update * timebasescore|waittime|waittimenoagent|waittimenoagentreached|tierwait|discardabdafter|extension|
        paceratio|fromtime|endtime|nbhtransfer|callwaittime|gateway',
    'update * strategy ra|lia|rr|td|random|awlt|awfc|ao|rp|reset', 'update * transfermode ring|answer',
    'update * nbhmode hangup|transfer', 'update * queuetype inbound|outbound|reset',
    'update * day 1|2|3|4|5|6|7 on|off');

CALL pg_temp.command('switchacd', 'create|delete', 'read all', 'update * member add|delete',
    'update * queue|overflow|did reset', 'update * ringtime', 'update * extensionacd on|off',
    'update * strategy roundrobin|ringall|topdown|acd|console');

CALL pg_temp.command('useragent', 'create|delete', 'read all',
    'update * maxnoanswer|wraptime|rejectdelaytime|busydelaytime|noanswerdelaytime|calltimeout',
    'update * addqueue|setqueue|delqueue', 'update * contact custom', 'update * status login|logout',
    'update * callcenter on|off');
