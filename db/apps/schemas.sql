-- The schemas that the tables lie in.
CREATE SCHEMA IF NOT EXISTS callcenter;
CREATE SCHEMA IF NOT EXISTS uc;
CREATE SCHEMA IF NOT EXISTS users;
