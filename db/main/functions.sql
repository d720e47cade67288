-- Default functions. An installation may replace them, so each is made only where it is absent.

-- The form in which access passwords are stored.
DO $do$ BEGIN IF to_regprocedure('pbx.fn_converttexttomd5(text)') IS NULL THEN
    CREATE FUNCTION pbx.fn_converttexttomd5(p_text text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT md5(p_text) $$;
END IF; END $do$;

-- Whether to send an SNMP trap now that a feature of a class or an extension was switched on ('1') or off ('0').
-- A class asks for one by listing the feature in snmptrapenabledon. An extension follows its day classes in working
-- time and its night classes otherwise. With no deviceip, the trap carries the exchange's own address.
DO $do$ BEGIN IF to_regprocedure('pbx.fn_getsnmptrapdetails(text, text, text, text, boolean)') IS NULL THEN
    CREATE FUNCTION pbx.fn_getsnmptrapdetails(
        p_object text, p_number text, p_featurecode text, p_state text, p_workingtime boolean)
    RETURNS TABLE (
        sendsnmptrap integer, extcosvalue text, _featurecode text, _featuremode text, deviceip text, extname text)
    LANGUAGE sql STABLE AS $$
        WITH subject (outbound, inbound, name) AS (
            SELECT cos, NULL, NULL FROM pbx.outboundcos WHERE lower(p_object) = 'outboundcos' AND cos = p_number
            UNION ALL
            SELECT NULL, cos, NULL FROM pbx.inboundcos WHERE lower(p_object) = 'inboundcos' AND cos = p_number
            UNION ALL
            SELECT CASE WHEN p_workingtime THEN dayoutboundcos ELSE nightoutboundcos END,
                   CASE WHEN p_workingtime THEN dayinboundcos ELSE nightinboundcos END,
                   name
            FROM pbx.extensions WHERE lower(p_object) = 'extension' AND extension = p_number
        )
        SELECT (lower(p_featurecode) = ANY (
                    string_to_array(concat_ws(',', o.snmptrapenabledon, i.snmptrapenabledon), ',')))::integer,
               p_number,
               p_featurecode,
               CASE p_state WHEN '1' THEN 'on' ELSE 'off' END,
               NULL,
               subject.name
        FROM subject
        LEFT JOIN pbx.outboundcos AS o ON o.cos = subject.outbound
        LEFT JOIN pbx.inboundcos AS i ON i.cos = subject.inbound
    $$;
END IF; END $do$;
