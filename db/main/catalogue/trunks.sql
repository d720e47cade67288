-- The object words of cli/trunks/, in the notation of ../catalogue.sql. The shell refuses a word that has no row.

CALL pg_temp.command('gateway', 'create|delete', 'read all',
    'update * rec|qsig|allowtime|nmscac|peertopeer|handleisdncause|tollfree|allowdtmftone on|off',
    'update * callerstrip|numberstrip|codec|failisdncause|dialprefix|gatewaytestingnumber|gatewaytestingcli|
        failovernumber|cacbandwidth|cliprefix|gatewaycontrollercode|tenant reset',
    'update * type|name|range|dialplan|pulse|rate|calltimeout|maxchannel|gwgroup|minduration|extendduration|
        beepinterval|failoverexttimeout|gatewayefficiency|failovermaxtry|failovertry|priority|maxoutdigit');

CALL pg_temp.command('gatewaycontroller', 'create|delete', 'read all',
    'update * description', 'update * calllimit reset', 'update * rcoc on|off');

CALL pg_temp.command('gwinbound', 'create * sip|pri', 'delete', 'read all',
    'update * active|cbr true|false',
    'update * rec|qsig|peertopeer|rfa|ringready|dnibasedrouting|handleisdncause|acr|misscallredial|
        nameupdatewithcaller on|off',
    'update * gwout|cuttime|numberstrip|callerstrip|gatewaydid|codec|customdestination|ringbacktone|
        gatewaycontrollercode|tenant|inboundcos|gwgroup|outboundcos reset',
    'update * name|type|param|maxchannel|maxcallerlimit');

CALL pg_temp.command('inboundcos', 'create|delete', 'read all',
    'update * dnd|vm|cfa|cfna|cfb|pr|fm|caf|cb|rfa|acr|busyIndication|overrideibedtmf|gd|trunkinwardcall|unma|ard|
        allowbossonly on|off',
    'update * allowcallback onbusy|onnoanswer|onnotregistered on|off',
    'update * snmptrap reset');

CALL pg_temp.command('cosgroup', 'create|delete', 'read all', 'update * initialdni|updatedni');

CALL pg_temp.command('did', 'read all');

CALL pg_temp.command('dnibasedrouting', 'create|delete', 'read all', 'update * ext|gwcode|routingno|fromtime|totime');

CALL pg_temp.command('cbr', 'create|delete', 'read all');
