-- The object words of cli/units/, in the notation of ../catalogue.sql. The shell refuses a word that has no row.

CALL pg_temp.command('node', 'create|delete', 'read all', 'update * isprimary on|off', 'update * rlufailover reset',
    'update * managementip|name|ipaddress|netmask|network|broadcast|gateway|dnsserver|virtualip|rlu|hagroup');

CALL pg_temp.command('controlrlu', 'create|delete', 'read all');

CALL pg_temp.command('rlu', 'read all');

CALL pg_temp.command('rlufailovergateway', 'create|delete', 'read all');

CALL pg_temp.command('profilemapping', 'create|delete', 'read all');

CALL pg_temp.command('wangateway', 'create|delete', 'read all', 'update * routerid|wanip|gatewayip reset',
    'update * availability|active on|off');

CALL pg_temp.command('rsuext', 'create|delete', 'read all', 'update * rsuip reset');

CALL pg_temp.command('gwcustomdata', 'create|delete', 'read all', 'update * gwcode|app|data');

CALL pg_temp.command('resourceserver', 'create fax|recording|conference|acd|voicemail|cms|siprec', 'read all', 'delete',
    'update * active|localrecording on|off',
    'update * managementip|limits|priority|virtualip|ipaddress|fromtime|totime|timezone|sipport|intstartport|
        intstartedport|extstartport|extstartedport|contactnumber|recordingmode');

CALL pg_temp.command('mediagateway', 'create fxo|fxs|pri|e&m|dkt|qlv|te|switch1|odra|switch2|switch3', 'read all',
    'delete', 'update * type fxo|fxs|pri|e&m|dkt|qlv|te|switch1|odra|switch2|switch3', 'update * rsu|active on|off',
    'update * taillength reset', 'update * ip|macaddress|port|url|description|userid|accessport|password');
