-- The object words of cli/conference/, in the notation of ../catalogue.sql. The shell refuses a word that has no row.

CALL pg_temp.command('conference', 'create|delete', 'read all',
    'update * pwd|did reset', 'update * videoconf on|off', 'update * conferencemode audible|mute');
