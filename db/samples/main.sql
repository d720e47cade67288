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
