#include "core/kit.h"
#include "directory/modules.h"
#include "directory/worker_failure.h"

namespace trelvon {
namespace {

constexpr KeyedTable statuses{"pbx.m_docketstatus", "id"};

constexpr char heading[] = "   Id|Docket Status\n";

std::string docStatusCreate(Sql& db, std::string_view status) {
    if (db.execute("INSERT INTO pbx.m_docketstatus (description) VALUES ($1)", status) == 0) {
        return "docketstatus create error\n";
    }
    return fmt::format("docketstatus status created as: {}\n", status);
}

std::string docStatusRead(Sql& db) {
    std::string lines;
    for (const Row& row : db.query("SELECT id, description FROM pbx.m_docketstatus")) {
        lines += aligned("%5s|%s\n", row.text("id"), row.text("description"));
    }
    return lines.empty() ? "docket status empty\n" : heading + lines;
}

std::string docStatusUpdate(Sql& db, std::string_view typedId, std::string_view status) {
    const int id = toInt(typedId);
    if (!statuses.set(db, id, "description", status)) {
        return fmt::format("no docket status exists for id: {}\n", typedId);
    }
    return fmt::format("docket status update success for id: {} status: {}\n", id, status);
}

std::string docStatusDelete(Sql& db, std::string_view typedId) {
    if (!statuses.remove(db, toInt(typedId))) {
        return fmt::format("no status exists for id: {}\n", typedId);
    }
    return fmt::format("docket status deleted for id: {}\n", typedId);
}

}  // namespace

std::string docketStatus::create(const Words& words) {
    if (words.size() < 4 || !words.is(2, "status")) {
        return "error-docketstatus command use: docketstatus create status 'status-value'";
    }
    return change(workerFailure("docketStatusCreate", "\n"),
                  [&](Sql& db) { return docStatusCreate(db, words.restWithBlank(3)); });
}

std::string docketStatus::read(const Words& words) {
    if (!words.is(2, "all")) {
        return "error-docketstatus command use: docketstatus read 'all'";
    }
    const Failure failure{.log = "Exception at docketStatusRead Error:",
                          .reply = heading,
                          .verbLog = "Exception docketStatusRead  Error:",
                          .verbReply = heading};
    return show(failure, docStatusRead);
}

std::string docketStatus::update(const Words& words) {
    if (words.size() < 4) {
        return "error-docketstatus command use: docketstatus update 'id' 'status'";
    }
    const Failure failure{.log = "Exception at docketStatusUpdate  Error:",
                          .reply = "\n",
                          .verbLog = "Exception docketStatusUpdate Error:",
                          .verbReply = "\n"};
    return change(failure, [&](Sql& db) { return docStatusUpdate(db, words[2], words.restWithBlank(3)); });
}

std::string docketStatus::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-docketstatus command use: docketstatus delete 'Id'";
    }
    return change(workerFailure("docketStatusDelete", "\n"), [&](Sql& db) { return docStatusDelete(db, words[2]); });
}

}  // namespace trelvon
