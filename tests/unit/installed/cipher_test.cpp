#include "core/cipher.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "core/app_config.h"
#include "platform/crypto.h"
#include "platform/process.h"

namespace trelvon {
namespace {

std::string byOpenssl(std::string_view text, std::string_view passphrase) {
    const std::string key = runProgram({"sha1sum"}, passphrase).output.substr(0, 32);
    return runProgram({"openssl", "enc", "-aes-128-ecb", "-K", key, "-base64", "-A"}, text).output;
}

TEST(Cipher, AgreesWithOpenssl) {
    for (const std::string& text : {std::string("Grüße"), std::string(16, 'x'), std::string(200, 'y')}) {
        const std::string stored = byOpenssl(text, appConfig::getInstance().getCipherpassphrase());
        EXPECT_EQ(encryptContains(text), stored);
        EXPECT_EQ(decryptContains(stored), text);
    }
    EXPECT_EQ(encryptContains(""), "");
    EXPECT_EQ(decryptContains(""), "");
}

// Made under another passphrase, and found by search to pass the padding check under this one.
std::string passesThePaddingOnly() {
    const std::string key = sha1(appConfig::getInstance().getCipherpassphrase()).substr(0, 16);
    const std::string otherKey = sha1("other").substr(0, 16);
    for (int tried = 0; tried < 10'000; ++tried) {
        const std::string cipher = aes128EcbEncrypt(otherKey, fmt::format("Secret{}", tried));
        try {
            aes128EcbDecrypt(key, cipher);
            return toBase64(cipher);
        } catch (const std::runtime_error&) {
        }
    }
    throw std::logic_error("no cipher text passes the padding check");
}

TEST(Cipher, ATextThatDoesNotDecipherIsNotTakenForTheEmptyOne) {
    for (const std::string& stored :
         {std::string("not Base64!"), std::string("YWJj"), byOpenssl("secret", "other"), passesThePaddingOnly()}) {
        EXPECT_THROW(decryptContains(stored), std::runtime_error) << stored;
    }
}

TEST(Cipher, OnlyTextsAreEnciphered) {
    EXPECT_THROW(encryptContains("caf\xe9"), std::runtime_error);
}

TEST(Cipher, TheSipHashIsThatOfRfc2617) {
    EXPECT_EQ(sipEncryptPassword(" Mufasa ", "Circle Of Life ", "testrealm@host.com"),
              "939e7578ed9e3c518a452acee763bce9");
}

}  // namespace
}  // namespace trelvon
