-- The object words of cli/conference/, in the notation of ../catalogue.sql. The shell refuses a word that has no row.

CALL pg_temp.command('conference', 'create|delete', 'read all',
    'update * pwd|did reset', 'update * videoconf on|off', 'update * conferencemode audible|mute');

CALL pg_temp.command('conferenceroom', 'create|delete roomname', 'read all', 'read * show confdetails|participants',
    'update * maxparticipants|beepinterval|fromtime|totime|retrycount|retrydelay|wait|authretry|landingextension',
    'update * active on|off');

CALL pg_temp.command('radionet', 'create|delete', 'read all', 'update * description reset');

CALL pg_temp.command('groupconference', 'create * member', 'delete', 'read all',
    'update * addmember|delmember', 'update * name|member reset');

CALL pg_temp.command('emergencyconference', 'create * number', 'delete', 'read all',
    'update * number|name|wavfilename reset');

CALL pg_temp.command('announcement', 'create * number', 'delete', 'read all',
    'update * number|name|wavfilename reset', 'update * autoanswer on|off');

CALL pg_temp.command('membergroup', 'create', 'delete all', 'read all|showbroadcast|showmulticast',
    'update * groupname|parentgroup reset');

CALL pg_temp.command('voicestream', 'create|delete', 'read all',
    'update * url|description reset', 'update * enable on|off');

CALL pg_temp.command('rateannounce', 'create|delete', 'read all', 'update * filename|rate|sequence reset');

CALL pg_temp.command('codeblue', 'create|delete', 'read all',
    'update * dialnumber|smstext|smsnumber|url|noofretry|retryinterval|noanssmstry',
    'update * wavfile|repeatvoicemessage|confirmationfilepath|emailid reset',
    'update * sendsms|flymode on|off', 'update * smsconfig disable|always|noans');
