-- The object words of cli/extension/, in the notation of ../catalogue.sql. The shell refuses a word that has no row.

CALL pg_temp.command('extension', 'read|delete all', 'create * agent acd1|acd2',
    'create|delete * phone|volte|vonr|mcxvideo|room|ocgroup|fax|emergencyphone|dispatcher|siptrunk|qlv|enm|ivr|
        dialplan|conferencenumber|softfax|spacs|groupcall|cms|cbn|cmsother|cbnother|gd|ed|diallib|dropcode|remoteuser',
    'delete * agent');
