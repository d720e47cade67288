#include "core/masking.h"

#include <gmock/gmock.h>

namespace trelvon {
namespace {

TEST(Masking, HidesTheSecretsOfEveryForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"PWD", " ****"},
        {"pri read myPwd a b  ", " pri read myPwd a ****"},
        {"extension update 1001 pwd sip s t", " extension update 1001 pwd sip **** ****"},
        {"extension update 1001 kval k opc o x", " extension update 1001 kval **** opc **** x"},
        {"USER Update bob PWD s t", " USER Update bob PWD **** ****"},
        {"user update bob roleagent sippassword s t", " user update bob roleagent sippassword **** ****"},
        {"uc create 7 bob s t", " uc create 7 bob **** ****"},
        {"uc update 7 xmpppwd s t", " uc update 7 xmpppwd **** ****"},
        {"webmailuser create bob pwd s t", " webmailuser create bob pwd **** ****"},
        {"mediagateway update 7 password s t", " mediagateway update 7 password **** ****"},
        {"mediagateway update 7 accesspassword s", " mediagateway update 7 accesspassword ****"},
        {"conference update 7 pwd s t", " conference update 7 pwd **** ****"},
        {"mediagateway  update 7 password s", " mediagateway  update 7 password ****"},
    };
    for (const auto& [line, masked] : cases) {
        EXPECT_EQ(pwd_hide(line), masked);
    }
    EXPECT_THAT(secretsOf("extension update 1001 kval k opc o x"), testing::ElementsAre("k", "o"));
}

TEST(Masking, LeavesOtherLinesAsTheyAre) {
    for (const char* line :
         {"", " ", "uc create 7", "mediagateway update 7 password", "mediagateway update 7 ip  x "}) {
        EXPECT_EQ(pwd_hide(line), line);
    }
}

}  // namespace
}  // namespace trelvon
