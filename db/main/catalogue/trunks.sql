-- The object words of cli/trunks/, in the notation of ../catalogue.sql. The shell refuses a word that has no row.

CALL pg_temp.command('gateway', 'create|delete', 'read all',
    'update * rec|qsig|allowtime|nmscac|peertopeer|handleisdncause|tollfree|allowdtmftone on|off',
    'update * callerstrip|numberstrip|codec|failisdncause|dialprefix|gatewaytestingnumber|gatewaytestingcli|
        failovernumber|cacbandwidth|cliprefix|gatewaycontrollercode|tenant reset',
    'update * type|name|range|dialplan|pulse|rate|calltimeout|maxchannel|gwgroup|minduration|extendduration|
        beepinterval|failoverexttimeout|gatewayefficiency|failovermaxtry|failovertry|priority|maxoutdigit');
