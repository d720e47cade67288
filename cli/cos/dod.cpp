#include <iostream>

#include "core/kit.h"
#include "core/outside_numbers.h"
#include "cos/modules.h"

namespace trelvon {
namespace {

constexpr char listingFailed[] = "Exception at readalldod message:";

// A failure of this listing goes to the standard output as well as to the log.
std::string readalldod(Sql& db) {
    try {
        return outsideNumberListing(db, "dod_number");
    } catch (const std::exception& error) {
        std::cout << listingFailed << error.what() << std::endl;
        throw;
    }
}

}  // namespace

std::string dod::read(const Words& words) {
    if (words.size() < 3) {
        return "invalid command use dod read 'number/all'";
    }
    if (isAll(words[2])) {
        return "Dod Number details\n" + show({.log = listingFailed}, readalldod);
    }
    return fmt::format("DOD Number :{} Details\nDOD No.  |Extension\n", words[2]) +
           show({.log = fmt::format("Error readdod for {} message:", words[2])},
                [&](Sql& db) { return outsideNumberHolders(db, "dod_number", words[2]); });
}

}  // namespace trelvon
