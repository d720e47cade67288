-- The object words of cli/users/, in the notation of ../catalogue.sql. The shell refuses a word that has no row.

CALL pg_temp.command('company', 'create|delete', 'read all', 'update * name|email|address');
CALL pg_temp.command('department', 'create|delete', 'read all', 'update * departmentname|companycode|floor');
