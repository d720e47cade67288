-- A journal of every changed row, so that a test can see what a command did, and take it back.
CREATE SCHEMA undo;
CREATE TABLE undo.journal (id serial, relation regclass, old_row text, new_row text);
CREATE TABLE undo.counters (counter regclass, value bigint, is_called boolean);
CREATE VIEW undo.counters_now AS
    SELECT seqrelid::regclass, coalesce(last, seqstart), last IS NOT NULL
    FROM pg_sequence, pg_sequence_last_value(seqrelid) AS last;

CREATE FUNCTION undo.note() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$
BEGIN
    INSERT INTO undo.journal (relation, old_row, new_row) VALUES (TG_RELID, OLD::text, NEW::text);
    RETURN NULL;
END $$;

-- Returns the table of each change that it takes back.
CREATE FUNCTION undo.take_back() RETURNS SETOF regclass LANGUAGE plpgsql SET session_replication_role = replica AS $$
DECLARE
    change undo.journal;
BEGIN
    FOR change IN SELECT * FROM undo.journal ORDER BY id DESC LOOP
        EXECUTE format('DELETE FROM %1$s WHERE ctid = (SELECT ctid FROM %1$s AS t WHERE (t.*)::text = $1 LIMIT 1)',
                       change.relation) USING change.new_row;
        IF change.old_row IS NOT NULL THEN
            EXECUTE format('INSERT INTO %1$s OVERRIDING SYSTEM VALUE SELECT ($1::%1$s).*', change.relation)
                USING change.old_row;
        END IF;
        RETURN NEXT change.relation;
    END LOOP;
    DELETE FROM undo.journal;
END $$;

DO $$
DECLARE
    relation text;
BEGIN
    FOR relation IN SELECT relid::regclass FROM pg_stat_user_tables WHERE schemaname <> 'undo' LOOP
        EXECUTE format('CREATE TRIGGER undo AFTER INSERT OR UPDATE OR DELETE ON %s
                        FOR EACH ROW EXECUTE FUNCTION undo.note()', relation);
    END LOOP;
END $$;
