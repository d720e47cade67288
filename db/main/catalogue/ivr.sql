-- The object words of cli/ivr/, in the notation of ../catalogue.sql. The shell refuses a word that has no row.

CALL pg_temp.command('alarmcode', 'create|delete', 'read all|list');

CALL pg_temp.command('autoattendant', 'create|delete', 'read all',
    'update * transfer day|night 0|1|2|3|4|5|6|7|8|9|operator reset',
    'update * file welcome|intro|noinput|invalid|maxretry reset',
    'update * desc accesscode|zero|one|two|three|four|five|six|seven|eight|nine reset',
    'update * did|dod|calltype|maxretry|maxinput|onstar|onhash|onstar_desc|onhash_desc reset',
    'update * operator|waittime|deftxfrday|deftxfrnight', 'update * ivr on|off', 'update * set|reset parent');

CALL pg_temp.command('autoattendantsms', 'create|update|delete', 'read all');

CALL pg_temp.command('daymod', 'create|read',
    'update day 1|2|3|4|5|6|7 on|off', 'update time fromtime|totime', 'update timezone');

CALL pg_temp.command('vgcode', 'create|delete', 'read all|list');

CALL pg_temp.command('vmgroup', 'create * group', 'delete', 'read all', 'update * name|group reset');
