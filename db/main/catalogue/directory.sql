-- The object words of cli/directory/, in the notation of ../catalogue.sql. The shell refuses a word that has no row.

CALL pg_temp.command('channel', 'create|delete', 'read all', 'update * channelname|channeldisplayname reset');
CALL pg_temp.command('channelmatrix', 'create|update', 'read|delete all');
CALL pg_temp.command('companydirectory', 'create|update|delete');
CALL pg_temp.command('docketstatus', 'create status', 'read all', 'update|delete');
CALL pg_temp.command('dosamapping', 'add * add', 'read all', 'delete * number');
CALL pg_temp.command('extgroupmaster', 'create|delete', 'read all', 'update * groupname');
CALL pg_temp.command('oc', 'create|delete', 'read all',
    'update * landingextension|operatorextension|status|mode', 'update * serialcall|ab|av|at|as|tenantcode reset');
CALL pg_temp.command('phone', 'read manufacturer|model|all');
CALL pg_temp.command('phonebook', 'create|update|delete', 'read all');
