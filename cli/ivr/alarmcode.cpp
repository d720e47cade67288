#include "core/kit.h"
#include "extension/removal.h"
#include "ivr/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable alarmTypes{"pbx.m_alarmtype", "alarmcode"};

constexpr Cell cells[] = {
    {"%s=%s", "alarmcode", "alarmcode"},
    {"%s(%s)\n", "", "description"},
    {"\t%s=%10s  ", "retry count", "retrycount", shown::number},
    {"%s=%s\n", "default lang", "defaultlanguage"},
    {"\t%s=%10s  ", "retry delay", "retrydelay", shown::number},
    {"%s=%s\n", "default file", "defaultfile"},
};

// A table of two columns, the first of which is the alarm type.
struct Overview {
    std::string_view word;
    std::string_view secondColumn;
    SqlText statement;
};

constexpr Overview overviews[] = {
    {"all", "description", "SELECT alarmcode, description FROM pbx.m_alarmtype"},
    {"list", "alarm code",
     "SELECT alarmcode, extension FROM pbx.extensions a JOIN pbx.m_alarmtype b ON a.extension_type = b.alarmcode"},
};

std::string alarmCreate(Sql& db, std::string_view number, std::string_view type) {
    if (!alarmTypes.has(db, type)) {
        return fmt::format("invalid alarmcode: {}", type);
    }
    return createServiceNumber(db, number, type).value_or(fmt::format("alarmcode {}-> {} define", type, number));
}

std::string alarmOverview(Sql& db, const Overview& overview) {
    std::string lines;
    for (const Row& row : db.query(overview.statement)) {
        lines += alignedFields("\n%10s | %5s", row.texts());
    }
    return lines;
}

std::string alarmRead(Sql& db, std::string_view type) {
    return report(cells, alarmTypes.rows(db, type));
}

// The code of an alarm type that is gone is known only by its mark, which feature codes bear too.
std::string alarmDelete(Sql& db, std::string_view number, std::string_view type) {
    const auto removeCode = [&](Sql& on) {
        const Rows deleted = on.query(
            "DELETE FROM pbx.extensions WHERE extension = $1 AND extension_type = $2"
            " AND (EXISTS (SELECT FROM pbx.m_alarmtype WHERE alarmcode = extension_type)"
            " OR data = 'pbxservice' AND NOT EXISTS (SELECT FROM pbx.codemaster WHERE shortcode = extension_type))"
            " RETURNING imsi",
            number, type);
        if (!deleted.empty()) {
            releaseDeletedNumber(on, number, deleted);
        }
        return !deleted.empty();
    };
    NumberTransaction change(db, number);
    if (!removeCode(db)) {
        return fmt::format("alarmcode: {} code: {} does not exists", type, number);
    }
    commitNumberDelete(change, db, tables::extensions, number, removeCode);
    return fmt::format("Type:{} code:{} removed", type, number);
}

}  // namespace

std::string alarm::create(const Words& words) {
    if (words.size() < 4) {
        return "error-alarmcode command use: alarmcode create 'alarmcode-number' 'alarmcode-type'";
    }
    const Failure failure{.log = "Exception at alarmCreate Error:",
                          .reply = fmt::format("-Err creating alarmcode:{} for alarmtype:{}", words[2], words[3]),
                          .verbLog = "Exception at alarmcode create Error:"};
    return change(failure, [&](Sql& db) { return alarmCreate(db, words[2], words[3]); });
}

std::string alarm::read(const Words& words) {
    if (words.size() < 3) {
        return "error-alarmcode command use: alarmcode read  'all/list/type'";
    }
    const Overview* overview = findWord(overviews, words[2]);
    const std::string heading =
        "alarmcode details:\n" + (overview ? aligned("%10s | %10s", "alarm type", overview->secondColumn) : "");
    return heading + show({.log = "Exception at alarmcode read Error:"},
                          [&](Sql& db) { return overview ? alarmOverview(db, *overview) : alarmRead(db, words[2]); });
}

std::string alarm::delete_(const Words& words) {
    if (words.size() < 4) {
        return "error-alarmcode command use: alarmcode delete 'alarmcode-number' 'alarmcode-type'";
    }
    const Failure failure{.log = "Exception at alarmDelete Error:",
                          .reply = "-Err deleting code type:" + words[3],
                          .verbLog = "Exception at alarmcode delete Error:"};
    return change(failure, [&](Sql& db) { return alarmDelete(db, words[2], words[3]); });
}

}  // namespace trelvon
