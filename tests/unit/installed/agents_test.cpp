#include "core/agents.h"

#include <gmock/gmock.h>

#include "core/app_config.h"
#include "standins.h"

namespace trelvon {
namespace {

using testing::ElementsAre;

std::string sent(std::string_view command) {
    return fmt::format("fs_cli -x \"callcenter_config {}\"", command);
}

struct Agents : testing::Test {
    Agents() {
        users.execute("INSERT INTO m_user (username, sippass) VALUES ('bob', 'old'), ('o''b', 'old')");
        apps.execute("INSERT INTO users.m_users (loginid, sippass) VALUES ('bob', 'old'), ('o''b', 'old')");
        takeCalls();
    }

    ~Agents() override {
        users.execute("DELETE FROM m_user");
        apps.execute("TRUNCATE users.m_users, agents, tiers");
    }

    Sql users = appConfig::getInstance().getusersConnection();
    Sql apps = appConfig::getInstance().gettavroAppsConnection();
};

TEST_F(Agents, TheRoleStoresTheDefaultsTwiceAndConfiguresTheSwitch) {
    EXPECT_TRUE(roleAgentConfig(users, apps, "bob", "q1", "ADD", "2001"));

    constexpr SqlText stored =
        "SELECT concat_ws(',', isondemand, maxnoanswer, wrapuptime, rejectdelaytime, busydelaytime, noanswerdelaytime,"
        " calltimeout, sippass, autoans, agentshiftid, {}) FROM {} WHERE sippass <> 'old'";
    EXPECT_THAT(users.column(SqlText::compose(stored, {"contactno", "m_user"})),
                ElementsAre("t,1,2,3,4,5,6,,f,0,2001"));
    EXPECT_THAT(apps.column(SqlText::compose(stored, {"extension", "users.m_users"})),
                ElementsAre("t,1,2,3,4,5,6,,f,0,2001"));
    EXPECT_THAT(takeCalls(),
                ElementsAre(sent("agent add 'bob' 'callback'"), sent("agent set status 'bob' 'Logged Out'"),
                            sent("agent set state 'bob' 'Waiting'"),
                            sent("agent set contact 'bob' '[call_timeout=6]user/2001'"),
                            sent("agent set reject_delay_time 'bob' '3'"), sent("agent set busy_delay_time 'bob' '4'"),
                            sent("agent set no_answer_delay_time 'bob' '5'"), sent("agent set max_no_answer 'bob' '1'"),
                            sent("agent set wrap_up_time 'bob' '2'"), sent("tier add 'q1' 'bob' '1' '1'")));
}

TEST_F(Agents, AnAgentThatTheSwitchLacksIsAddedBeforeItIsRemoved) {
    apps.execute("INSERT INTO agents (name) VALUES ('bob')");
    EXPECT_TRUE(roleAgentConfig(users, apps, "bob", "", "delete", "2001"));
    EXPECT_TRUE(roleAgentConfig(users, apps, "eve", "", "delete", "2001"));
    EXPECT_THAT(takeCalls(),
                ElementsAre(sent("agent del 'bob'"), sent("agent add 'eve' 'callback'"), sent("agent del 'eve'")));
}

TEST_F(Agents, ARefusedRoleChangesNothing) {
    const std::array<const char*, 3> cases[] = {
        {"nobody", "q1", "2001"}, {"o'b", "q1", "2001"}, {"bob", "q'1", "2001"}, {"bob", "q1", "*71000"}};
    for (const auto& [name, queue, extension] : cases) {
        EXPECT_FALSE(roleAgentConfig(users, apps, name, queue, "add", extension)) << name << queue << extension;
    }
    EXPECT_FALSE(users.exists("SELECT 1 FROM m_user WHERE sippass <> 'old'"));
    EXPECT_THAT(takeCalls(), ElementsAre());
}

TEST(AgentDefaults, WhatIsNoWholeNumberIsZero) {
    const AgentDefaults defaults = agentDefaults(Properties::parse("isondemand=TRUE\nmaxnoanswer=ten\nwraptime=+7"));
    EXPECT_FALSE(defaults.isondemand);
    EXPECT_EQ(defaults.maxnoanswer, 0);
    EXPECT_EQ(defaults.wraptime, 7);
    EXPECT_EQ(defaults.calltimeout, 0);
    EXPECT_ANY_THROW(agentDefaults(Properties::parse("calltimeout=3000000000")));
}

TEST(BehindAGateway, AnAgentIsDialledThroughItsLineUnitOrElseTheSbc) {
    Sql db = appConfig::getInstance().getDbConnection();
    db.execute("INSERT INTO pbx.extensions (extension, rlucode) VALUES ('2001', 'r1'), ('2002', 'r2'), ('2003', NULL)");
    db.execute("INSERT INTO pbx.m_control_rluserver (rlucode, virtualip) VALUES ('r1', '192.0.2.7')");
    EXPECT_EQ(agentContact("2001"), "[call_timeout=30]sofia/internal_r1/2001@192.0.2.7");
    EXPECT_EQ(agentContact("2002"), "[call_timeout=30]sofia/internal_r2/2002@");
    EXPECT_EQ(agentContact("2003", "5"), "[call_timeout=5]sofia/internal/2003@192.0.2.1");
}

TEST(WithOneProfile, TheContactNeedsNoDatabase) {
    EXPECT_EQ(agentContact("2001"), "[call_timeout=30]sofia/internal/2001@192.0.2.1");
}

}  // namespace
}  // namespace trelvon
