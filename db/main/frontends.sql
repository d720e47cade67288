-- What the shell knows.

-- The shell's catalogue: each row is one way to begin a command, null from where it ends. See catalogue.sql.
CREATE TABLE IF NOT EXISTS pbx.m_commands (
    basecommand text,
    crudoption  text,
    subcommand  text,
    option1     text,
    option2     text,
    option3     text,
    option4     text,
    option5     text
);
