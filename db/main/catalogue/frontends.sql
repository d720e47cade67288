-- The object words of cli/frontends/, in the notation of ../catalogue.sql. The shell refuses a word that has no row.

CALL pg_temp.command('api', 'read list', 'update * description|apiname');
CALL pg_temp.command('switch', 'read registrations|pristatus', 'create|update|delete');
CALL pg_temp.command('system', 'approval|applychanges|bookmark');

-- The interpreter answers these itself.
CALL pg_temp.command('nmsalert', 'create longtalk|backup|register|unregister');
CALL pg_temp.command('pri', 'create|read|update|delete');
CALL pg_temp.command('route', 'create|read|update|delete');
CALL pg_temp.command('server', 'create|read|update|delete');
