#include "core/kit.h"
#include "extension/removal.h"
#include "ivr/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable kinds{"pbx.m_actioncodelist", "shortcode", "codetype = 'vg'"};
constexpr KeyedTable codes{"pbx.extensions", "extension",
                           "extension_type IN (SELECT shortcode FROM pbx.m_actioncodelist WHERE codetype = 'vg')"};

constexpr char lineFormat[] = "%10s | %s\n";

std::string vgCreate(Sql& db, std::string_view number, std::string_view shortCode) {
    NumberClaim claim(db, number);
    if (const auto& kind = claim.inUseAs()) {
        return fmt::format("extension: {} already defined as type: {}\n", number, *kind);
    }
    if (!kinds.has(db, shortCode)) {
        return fmt::format("codetype: {} does not exists for vgcode\n", shortCode);
    }
    if (db.execute("INSERT INTO pbx.extensions (extension, extension_type) VALUES ($1, $2)", number, shortCode) == 0) {
        return "\n";
    }
    claim.commit();
    return fmt::format("vgcode: {} defined as type: {}\n", number, shortCode);
}

std::string heading(std::string_view selection) {
    return aligned(lineFormat, "Shortcode", isAll(selection) ? "Description" : "Extension") +
           "---------  -  -----------\n";
}

Rows selectedRows(Sql& db, std::string_view selection) {
    if (isAll(selection)) {
        return db.query("SELECT shortcode, description FROM pbx.m_actioncodelist WHERE codetype = 'vg'");
    }
    constexpr SqlText bound =
        "SELECT b.shortcode, a.extension FROM pbx.extensions a"
        " JOIN pbx.m_actioncodelist b ON b.shortcode = a.extension_type WHERE b.codetype = 'vg'";
    if (equalsIgnoreCase(selection, "list")) {
        return db.query(SqlText::compose("{} ORDER BY a.extension", {bound}));
    }
    return db.query(SqlText::compose("{} AND a.extension_type = $1 ORDER BY a.extension", {bound}), selection);
}

std::string vgRead(Sql& db, std::string_view selection) {
    std::string lines;
    for (const Row& row : selectedRows(db, selection)) {
        lines += alignedFields(lineFormat, row.texts());
    }
    return lines.empty() ? "code list is empty\n" : heading(selection) + lines + '\n';
}

// Whether the number is a code of the kind is known under its lock, from the delete.
std::string vgDelete(Sql& db, std::string_view number) {
    if (!deleteNumberOfKind(db, codes, number)) {
        return fmt::format("vgcode: {} does not exists\n", number);
    }
    return fmt::format("vgcode: {} deleted successfully\n", number);
}

Failure failureAt(std::string_view verb, const std::string& reply = "\n") {
    return {.log = fmt::format("Exception at voiceGuidance {}() Error:", verb),
            .reply = reply,
            .verbLog = fmt::format("Exception voiceGuidance {}() Error:", verb),
            .verbReply = reply};
}

}  // namespace

std::string voiceGuidance::create(const Words& words) {
    if (words.size() < 4) {
        return "Error-vgcode command use: vgcode create 'code' 'codetype'";
    }
    return change(failureAt("Create"), [&](Sql& db) { return vgCreate(db, words[2], words[3]); });
}

std::string voiceGuidance::read(const Words& words) {
    if (words.size() < 3) {
        return "Error-vgcode command use: vgcode read 'all/list/shortcode'";
    }
    return show(failureAt("Read", heading(words[2]) + '\n'), [&](Sql& db) { return vgRead(db, words[2]); });
}

std::string voiceGuidance::delete_(const Words& words) {
    if (words.size() < 3) {
        return "Error-vgcode command use: vgcode delete 'code'";
    }
    return change(failureAt("Delete"), [&](Sql& db) { return vgDelete(db, words[2]); });
}

}  // namespace trelvon
