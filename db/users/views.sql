-- Each account with the short codes of its roles, joined by commas; null if it has none.
CREATE OR REPLACE VIEW v_getuserinfo AS
SELECT account.username, string_agg(role.shortcode, ',' ORDER BY role.id) AS rolecode
FROM m_user AS account
LEFT JOIN m_userrole AS held ON held."user" = account.id
LEFT JOIN m_role AS role ON role.id = held.role
GROUP BY account.username;
