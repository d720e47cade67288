-- Sample rows for the sandbox, in the tables that an installation fills itself.

INSERT INTO pbx.m_agentqueue (id, agentqueue)
SELECT id, 'agentqueue' || id FROM generate_series(1, 20) AS id
ON CONFLICT DO NOTHING;

INSERT INTO pbx.m_manufacturer (id, code, description) VALUES
    (1, 'acme',      'Acme Telephones'),
    (2, 'blue bell', 'Blue Bell Systems')
ON CONFLICT DO NOTHING;

INSERT INTO pbx.m_modeldetail (id, manufacturerid, modelcode, modeldescription) VALUES
    (1, 1, 'a100', 'Desk phone'),
    (2, 1, 'a200', 'Video phone'),
    (3, 2, 'b10',  'Cordless phone')
ON CONFLICT DO NOTHING;

INSERT INTO pbx.m_rsucommands (basecommand, crudoption, subcommand, rsucommand)
SELECT 'extension', 'update', * FROM (VALUES
    ('dndon',      'set #ext-number dnd on'),
    ('dndoff',     'set #ext-number dnd off'),
    ('dialstdon',  'set #ext-number std on'),
    ('dialstdoff', 'set #ext-number std off'),
    ('cfa',        'set #ext-number forward #number'),
    ('cfareset',   'set #ext-number forward off')
) AS sample
WHERE NOT EXISTS (SELECT FROM pbx.m_rsucommands);
