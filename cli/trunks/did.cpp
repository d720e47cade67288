#include "core/kit.h"
#include "core/outside_numbers.h"
#include "trunks/modules.h"

namespace trelvon {

std::string did::read(const Words& words) {
    if (words.size() < 3) {
        return "invalid command use did read 'number/all'";
    }
    if (isAll(words[2])) {
        return "Did Number details\n" + show({.log = "Exception at readalldid message:"},
                                             [](Sql& db) { return outsideNumberListing(db, "did_number"); });
    }
    return fmt::format("DID Number :{} details\nDID No.  |Extension\n", words[2]) +
           show({.log = fmt::format("Error readdid for {} message:", words[2])},
                [&](Sql& db) { return outsideNumberHolders(db, "did_number", words[2]); });
}

}  // namespace trelvon
