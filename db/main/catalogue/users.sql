-- The object words of cli/users/, in the notation of ../catalogue.sql. The shell refuses a word that has no row.

CALL pg_temp.command('user', 'create|delete', 'read all',
    'update * pwd|email|extension',
    'update * name|location|usergroup reset',
    'update * active|sendsms on|off',
    'update * accountstatus active',
    'update * role set',
    'update * role reset all',
    'update * roleagent add|delete|maxnoanswer|wraptime|rejectdelay|busydelay|noanswerdelay|calltimeout|sippassword',
    'update * roleagent isondemand|autoanswer on|off',
    'update * roleagent status login|logout');
CALL pg_temp.command('userrolemaster', 'create * on|off', 'read all',
    'update * active on|off', 'update * description', 'update * star reset');
CALL pg_temp.command('usergroup', 'create|delete', 'read all', 'update * enabled on|off', 'update * description reset');
CALL pg_temp.command('uc', 'create|delete', 'read all', 'update * xmppid|xmpppwd|assignuser');
CALL pg_temp.command('vip', 'create|delete', 'read all',
    'update * name|rank|designation|email', 'update * alternatenumber reset');
CALL pg_temp.command('allowdenylist', 'read all', 'update * allow|deny add|reset');
CALL pg_temp.command('group', 'read all');
CALL pg_temp.command('webmailuser', 'create * pwd', 'read all');
CALL pg_temp.command('company', 'create|delete', 'read all', 'update * name|email|address');
CALL pg_temp.command('department', 'create|delete', 'read all', 'update * departmentname|companycode|floor');
CALL pg_temp.command('designation', 'create|delete', 'read all', 'update * description', 'update * active on|off');
CALL pg_temp.command('tenantcode', 'create|delete', 'read all', 'update * name|prefix');
