-- The object words of cli/extension/, in the notation of ../catalogue.sql. The shell refuses a word that has no row.

CALL pg_temp.command('extension', 'read|delete all', 'create * agent acd1|acd2',
    'create|delete * phone|volte|vonr|mcxvideo|room|ocgroup|fax|emergencyphone|dispatcher|siptrunk|qlv|enm|ivr|
        dialplan|conferencenumber|softfax|spacs|groupcall|cms|cbn|cmsother|cbnother|gd|ed|diallib|dropcode|remoteuser',
    'delete * agent');

CALL pg_temp.command('extension', 'update restore directory|sipuser', 'update all set|reset daymod',
    'update * erase|factoryreset|kval|homerlucode|ip|port|cuttime|gd|ed',
    'update * dial std|local|intercom|isd on|off', 'update * dnd|vm|unma|rec|bypassmedia|sgwuser on|off',
    'update * caf on', 'update * set default', 'update * pwd ivr|vm|sip', 'update * remoteuser dialstring',
    'update * acd login|logout', 'update * inboundcos|outboundcos day|night reset',
    'update * cfa|cfb|cfna|ecfa|ecfb|ecfna|icfa|icfb|icfna|fm|nightmode|authentication|assigneduser|did|dod|pfork|
        secretary|transfernumber|maincontroller|mastercli|phonestatus|name|group|as|av|ab|at|serialcall reset');
