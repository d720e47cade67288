#include "core/directory_files.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "platform/files.h"
#include "platform/text.h"

namespace trelvon {
namespace {

using testing::HasSubstr;
using testing::Not;

std::string content(std::string_view number = "1001") {
    return readFile(directoryFilePath(number));
}

// "name=value" for each param and variable, in order.
std::vector<std::string> entries() {
    const std::string text = content();
    const std::regex entry(R"re(name="([^"]*)" value="([^"]*)")re");
    std::vector<std::string> found;
    for (std::sregex_iterator match(text.begin(), text.end(), entry); match != std::sregex_iterator(); ++match) {
        found.push_back(match->format("$1=$2"));
    }
    return found;
}

struct DirectoryFiles : testing::Test {
    DirectoryFiles() { xmlFile{.extNum = "1001", .extPwd = "hash"}.createExtXml(); }
};

TEST_F(DirectoryFiles, ANewFileHasTheDefaultsInOrder) {
    EXPECT_THAT(splitLines(content()), testing::IsSupersetOf({"<include>", "  <user id=\"1001\">", "</include>"}));
    EXPECT_THAT(entries(), testing::ElementsAre(
                               "a1-hash=hash", "vm-password=user-choose", "vm-disk-quota=0",
                               "toll_allow=domestic,international,local", "accountcode=1001", "user_context=default",
                               "effective_caller_id_name=1001", "effective_caller_id_number=1001",
                               "outbound_caller_id_name=$${outbound_caller_name}",
                               "outbound_caller_id_number=$${outbound_caller_id}", "callgroup=default"));
}

TEST_F(DirectoryFiles, OnlyCollaborationOnAnApplicationServerHoldsThePasswordItself) {
    const std::tuple<bool, bool, const char*, std::size_t> cases[] = {
        {false, true, "a1-hash=p", 11}, {true, false, "a1-hash=p", 15}, {true, true, "password=p", 15}};
    for (const auto& [collaboration, appserver, first, count] : cases) {
        xmlFile{.extNum = "1001", .extPwd = "p", .iscollaboration = collaboration, .isappserver = appserver}
            .createExtXml();
        EXPECT_EQ(entries().at(0), first);
        EXPECT_EQ(entries().size(), count);
    }
    EXPECT_TRUE(updateSipPassword("1001", " new ", "pbx.example.com"));
    EXPECT_EQ(entries().at(0), "password=new");
}

TEST_F(DirectoryFiles, EditsGiveWhatARestoreWouldWrite) {
    EXPECT_TRUE(updateGeneralXmlFile("1001", "accountcode", " <99>&\" "));
    EXPECT_TRUE(updateGeneralXmlFile("1001", "user_context", "lobby"));
    EXPECT_TRUE(updateVmdiskquota("1001", " 30"));
    const auto edited = entries();
    EXPECT_THAT(content(), HasSubstr("\"&lt;99>&amp;&quot;\""));

    xmlFile{.extNum = "1001", .extPwd = "hash", .userContext = "lobby", .accountCode = "<99>&\"", .vmDiskQuota = "30"}
        .createExtXml();
    EXPECT_EQ(entries(), edited);

    EXPECT_TRUE(updateGeneralXmlFile("1001", "accountcode", "reset"));
    EXPECT_TRUE(updateGeneralXmlFile("1001", "user_context", "RESET"));
    EXPECT_THAT(entries(), testing::IsSupersetOf({"accountcode=1001", "user_context=default", "vm-disk-quota=30"}));
}

TEST_F(DirectoryFiles, ANewPasswordBecomesTheHash) {
    xmlFile{.extNum = "Mufasa"}.createExtXml();
    EXPECT_FALSE(updateSipPassword("Mufasa", "Circle Of Life", ""));
    EXPECT_TRUE(updateSipPassword("Mufasa", "Circle Of Life", "testrealm@host.com"));
    EXPECT_THAT(content("Mufasa"), HasSubstr(R"("a1-hash" value="939e7578ed9e3c518a452acee763bce9")"));
}

TEST_F(DirectoryFiles, AnEditKeepsWhatItDoesNotKnowAndPutsTheFrameOnLinesOfItsOwn) {
    replaceFile(directoryFilePath("1001"),
                "<?xml version=\"1.0\"?><include><user>\t<!-- c --><params/></user></include>");
    EXPECT_TRUE(updateVmdiskquota("1001", "5"));
    EXPECT_TRUE(updateVmdiskquota("1001", "6"));
    EXPECT_EQ(content(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<include>\n"
              "<user>\t<!-- c --><params><param name=\"vm-disk-quota\" value=\"6\"/></params></user>\n</include>\n");
}

TEST_F(DirectoryFiles, AFileOfAnotherShapeIsLeftAlone) {
    for (const char* text : {"", "<include><params>", "<include><variable/></include>",
                             "<a><param name='x' value=''/><variable/><variable name='x' value=''/></a>"}) {
        replaceFile(directoryFilePath("1001"), text);
        EXPECT_FALSE(updateGeneralXmlFile("1001", "accountcode", "9")) << text;
        EXPECT_FALSE(updateSipPassword("1001", "p", "d")) << text;
        EXPECT_FALSE(updateVmdiskquota("1001", "9")) << text;
        EXPECT_EQ(content(), text);
    }
    EXPECT_FALSE(updateVmdiskquota("1002", "9"));
    EXPECT_FALSE(hasDirectoryFile("1002"));
}

TEST_F(DirectoryFiles, NoValueReachesThePreprocessor) {
    const std::string before = content();
    for (const char* value : {"a\nb", "a\x01z", "$${default_password}", "<x-pre-process cmd=\"exec\" data=\"id\"/>"}) {
        EXPECT_FALSE(updateGeneralXmlFile("1001", "accountcode", value)) << value;
        EXPECT_ANY_THROW((xmlFile{.extNum = "1001", .userContext = value}.createExtXml())) << value;
    }
    EXPECT_EQ(content(), before);
    EXPECT_TRUE(updateGeneralXmlFile("1001", "accountcode", "<?<!--#"));
    EXPECT_THAT(content(), Not(HasSubstr("<!--#")));
}

TEST_F(DirectoryFiles, NoNumberLeavesTheDirectory) {
    const std::string outside = appConfig::getInstance().getExtPath() + "../outside.xml";
    const std::string before = content();
    replaceFile(outside, before);
    EXPECT_ANY_THROW(xmlFile{.extNum = "../outside"}.createExtXml());
    EXPECT_FALSE(updateVmdiskquota("../outside", "9"));
    EXPECT_FALSE(removeDirectoryFile("../outside"));
    EXPECT_EQ(readFile(outside), before);

    EXPECT_TRUE(removeDirectoryFile("1001"));
    EXPECT_FALSE(removeDirectoryFile("1001"));
}

TEST_F(DirectoryFiles, AWriteThatFailsIsReported) {
    std::filesystem::create_directory(directoryFilePath("1003"));
    EXPECT_THROW(xmlFile{.extNum = "1003"}.createExtXml(), std::runtime_error);
}

TEST_F(DirectoryFiles, EditsAtTheSameMomentLoseNothing) {
    for (int round = 1; round <= 20; ++round) {
        const std::string value = std::to_string(round);
        std::thread other([&] { updateVmdiskquota("1001", value); });
        updateGeneralXmlFile("1001", "accountcode", value);
        other.join();
        ASSERT_THAT(entries(), testing::IsSupersetOf({"vm-disk-quota=" + value, "accountcode=" + value}));
    }
}

}  // namespace
}  // namespace trelvon
