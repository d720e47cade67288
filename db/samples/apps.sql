-- Sample rows for the sandbox, in the tables that an installation fills itself.

INSERT INTO callcenter.ocapicalllist (shortkey, apiname, description)
SELECT * FROM (VALUES
    ('F1', 'answer',   'Answer the call'),
    ('F2', 'hold',     'Hold the call'),
    ('F3', 'transfer', 'Transfer the call')
) AS sample
WHERE NOT EXISTS (SELECT FROM callcenter.ocapicalllist);
