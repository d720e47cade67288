#include "conference/paging_number.h"

#include "conference/modules.h"
#include "core/kit.h"
#include "extension/removal.h"

namespace trelvon {
namespace {

constexpr char badRange[] = "error: extension number range should be numbric";

std::string createNumber(Sql& db, const PagingKind& kind, std::string_view number, std::string_view list) {
    NumberClaim claim(db, number);
    if (const auto& type = claim.inUseAs()) {
        return fmt::format("Number: {} type: {} already in use\n", number, *type);
    }
    db.execute("INSERT INTO pbx.extensions (extension, extension_type, data) VALUES ($1, $2, $3)", number,
               kind.extensionType, list);
    resetRoutingRow(db, number);
    claim.commit();
    return fmt::format("{}: {} created", number, kind.titleWhenCreated);
}

std::string listNumbers(Sql& db, const PagingKind& kind) {
    const auto numbers = db.column("SELECT extension FROM pbx.extensions WHERE extension_type = $1 ORDER BY extension",
                                   kind.extensionType);
    const std::string none = fmt::format("No extension exists as {} number", kind.titleWhenMissing);
    return listing({.entry = "%5s) %4s", .whenEmpty = none}, numbers);
}

std::string readNumber(Sql& db, const PagingKind& kind, std::string_view number, int serial) {
    const Rows rows = kind.table.rows(db, number);
    if (rows.empty()) {
        return fmt::format("Extension: {} does not exist as {} Number", number, kind.titleWhenMissing);
    }
    const std::string list = rows.back().text("data");
    if (list.find_first_not_of(',') == std::string::npos) {
        return fmt::format("No {} Number exist for extension: {}", kind.titleWhenMissing, number);
    }
    return aligned("%5s) %4s", serial, number) + report(kind.cells, rows.back()) +
           fmt::format("List of {} Number:\n{} \n", kind.title, std::string(60, '-')) +
           listing({.entry = "%5s) %4s"}, split(list, ','));
}

std::string updateNumber(Sql& db, const PagingKind& kind, std::string_view number, const Option& option,
                         std::string_view value) {
    if (!option.store(db, kind.table, number, value)) {
        return fmt::format("Issue at {} update check if ext: {} exists or not", kind.titleWhenNotUpdated, number);
    }
    return fmt::format("{} ext: {} updated successfully", option.label, number);
}

std::string deleteNumber(Sql& db, const PagingKind& kind, std::string_view number) {
    // The routing rows go with the number after `withIt`: removed here first, they tell whether there were any.
    bool wasRouted = false;
    if (!deleteNumberOfKind(db, kind.table, number,
                            [&](Sql& on) { wasRouted = tables::routingRows.remove(on, number); })) {
        return fmt::format("Issue at {} delete check if ext: {} exists or not", kind.title, number);
    }
    return fmt::format("{} ext: {} deleted{}", kind.title, number,
                       wasRouted ? "" : " but Issue at deleteing did for this extension");
}

// One number's reply. A failure leaves an empty line, and the rest of the range goes on.
std::string lineOf(std::string_view workerName, const std::function<std::string()>& work) {
    return attempt({.log = fmt::format("Exception at {} Error: ", workerName)}, work) + '\n';
}

}  // namespace

std::string PagingNumber::create(const Words& words) {
    if (words.size() < 5) {
        return fmt::format(
            "error-{0} command use: {0} create 'ext-number' number 'number/multiple number comma seperated'\n",
            kind_.word);
    }
    const Numbers numbers(words[2]);
    if (numbers.isMalformed()) {
        return badRange;
    }
    return changeEach(numbers, {.log = "Exception at create Error: "}, [&](Sql& db, const std::string& number) {
        return lineOf(kind_.creator, [&] { return createNumber(db, kind_, number, words[4]); });
    });
}

std::string PagingNumber::read(const Words& words) {
    if (words.size() < 3) {
        return fmt::format("error-{0} command use: {0} read 'ext-number/all'\n", kind_.word);
    }
    const Numbers numbers(words[2]);
    if (numbers.isMalformed()) {
        return words[2] + ' ' + badRange;
    }
    int serial = 0;
    return showEach(numbers, {.log = "Exception at read Error: "}, [&](Sql& db, const std::string& number) {
        const auto display = [&] {
            return isAll(number) ? listNumbers(db, kind_) : readNumber(db, kind_, number, ++serial);
        };
        return lineOf(kind_.reader, display) + '\n';
    });
}

std::string PagingNumber::update(const Words& words) {
    if (words.size() < 5) {
        return std::string(kind_.updateUsage).append(kind_.lastLineForTooFewWords);
    }
    const Numbers numbers(words[2]);
    if (numbers.isMalformed()) {
        return badRange;
    }
    return change({.log = "Exception at update Error: "}, [&](Sql& db) {
        const Option* option = kind_.findOption(words[3]);
        if (!option) {
            return std::string(kind_.updateUsage).append(kind_.lastLineForUnknownOption);
        }
        if (const auto refusal = option->refusalOnExecution(db, words[4])) {
            return *refusal;
        }
        return numbers.each([&](const std::string& number) {
            return lineOf(kind_.updater, [&] { return updateNumber(db, kind_, number, *option, words[4]); });
        });
    });
}

std::string PagingNumber::delete_(const Words& words) {
    if (words.size() < 3) {
        return fmt::format("error-{0} command use: {0} delete 'ext-number'", kind_.word);
    }
    const Numbers numbers(words[2]);
    if (numbers.isMalformed()) {
        return badRange;
    }
    return changeEach(numbers, {.log = "Exception at Delete Error: "}, [&](Sql& db, const std::string& number) {
        return lineOf(kind_.deleter, [&] { return deleteNumber(db, kind_, number); });
    });
}

}  // namespace trelvon
