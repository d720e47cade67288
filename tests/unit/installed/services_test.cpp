#include "extension/services.h"

#include <gtest/gtest.h>

#include "core/app_config.h"

namespace trelvon {
namespace {

TEST(Services, EachStepLeavesItsCodes) {
    constexpr struct {
        const char* service;
        const char* value;
        const char* codes;
    } steps[] = {
        {"ISD", "On", "dialing-intercom dialing-isd dialing-local dialing-std"},
        {"std", "on", "dialing-intercom dialing-isd dialing-local dialing-std"},
        {"local", "off", "dialing-intercom"},
        {"cfb", "2000", "dialing-intercom ext-fwd-busy=2000 fwd-busy=2000"},
        {"ecfb", "2001", "dialing-intercom ext-fwd-busy=2001 fwd-busy=2000"},
        {"icfb", "reset", "dialing-intercom ext-fwd-busy=2001"},
    };
    Sql db = appConfig::getInstance().getDbConnection();
    const Transaction undone(db);
    EXPECT_EQ(updateServices(db, "7770", "dnd", "on"), "failed :7770 dnd on");
    db.execute("INSERT INTO pbx.extensions (extension) VALUES ('7770')");
    for (const auto& [service, value, codes] : steps) {
        EXPECT_EQ(updateServices(db, "7770", service, value), std::string("\n7770 :") + service + ' ' + value);
        EXPECT_EQ(db.value("SELECT string_agg(concat_ws('=', service_code, data), ' ' ORDER BY service_code)"
                           " FROM pbx.extensions_services WHERE extension = '7770'"),
                  codes);
    }
    EXPECT_EQ(updateServices(db, "7770", "caf", "on"), "\n7770 : all facility cancelled");
    EXPECT_EQ(updateServices(db, "7770", "caf", "on"), "\n7770 : nothing updated");
}

}  // namespace
}  // namespace trelvon
