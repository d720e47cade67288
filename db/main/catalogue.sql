-- The notation of the files in catalogue/, which fill pbx.m_commands. It lasts only while they are loaded.
--
--     CALL pg_temp.command('api', 'read list', 'update * description|apiname');
--
-- After the object word comes a text for each form: the verb, then up to six more words.
--     a|b   either word; blanks and line breaks may stand around the bar
--     *     whatever the operator types as the command's third word, usually a record's key
-- Completion cannot step over a later operand, so a form ends before it. Keys come from pbx.v_commandcrudkeys.
-- The planner takes the seven joins for a huge query, and would compile each form's statement to machine code.
CREATE PROCEDURE pg_temp.command(object_word text, VARIADIC forms text[]) LANGUAGE plpgsql SET jit = off AS $$
DECLARE
    form text;
    words text[];
BEGIN
    FOREACH form IN ARRAY forms LOOP
        words := regexp_split_to_array(regexp_replace(btrim(form, E' \n'), '\s*\|\s*', '|', 'g'), '\s+');
        IF cardinality(words) > 7 OR '*' = ANY (words[1] || words[3:]) THEN
            RAISE 'catalogue: "% %" is too long, or has a * that is not its third word', object_word, form;
        END IF;

        INSERT INTO pbx.m_commands (basecommand, crudoption, subcommand, option1, option2, option3, option4, option5)
        SELECT object_word, verb, nullif(third, '*'), option1, option2, option3, option4, option5
        FROM string_to_table(words[1], '|') AS verb
        LEFT JOIN string_to_table(words[2], '|') AS third ON true
        LEFT JOIN string_to_table(words[3], '|') AS option1 ON true
        LEFT JOIN string_to_table(words[4], '|') AS option2 ON true
        LEFT JOIN string_to_table(words[5], '|') AS option3 ON true
        LEFT JOIN string_to_table(words[6], '|') AS option4 ON true
        LEFT JOIN string_to_table(words[7], '|') AS option5 ON true
        EXCEPT
        SELECT basecommand, crudoption, subcommand, option1, option2, option3, option4, option5
        FROM pbx.m_commands WHERE basecommand = object_word;
    END LOOP;
END $$;
