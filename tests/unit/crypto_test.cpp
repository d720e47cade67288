#include "platform/crypto.h"

#include "platform/process.h"
#include "support.h"

#include <crypt.h>
#include <fmt/core.h>

namespace trelvon {
namespace {

TEST(Crypto, DigestsMatchThePublishedVectors) {
    EXPECT_EQ(toHex(md5("a")), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(toHex(sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Crypto, Base64IsStrict) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xfe", "+//+"}};
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(toBase64(bytes), text);
        EXPECT_EQ(fromBase64(text), bytes);
    }
    EXPECT_EQ(fromBase64("Zg"), "f");
    for (const char* text : {"Z", "Zg=", "Z===", "====", "Zg==Zg==", "Zm8=\n", "Zm 8", "-__-"}) {
        EXPECT_THAT([&] { fromBase64(text); }, failsWith("not Base64")) << text;
    }
}

TEST(Crypto, TheCipherAgreesWithOpenssl) {
    const std::string key = sha1("passphrase").substr(0, 16);
    for (const std::string& plain : {std::string(), std::string("Grüße"), std::string(16, 'x'), randomBytes(1000)}) {
        const std::string cipher = runProgram({"openssl", "enc", "-aes-128-ecb", "-K", toHex(key)}, plain).output;
        EXPECT_EQ(aes128EcbEncrypt(key, plain), cipher);
        EXPECT_EQ(aes128EcbDecrypt(key, cipher), plain);
    }
    const std::string cipher = aes128EcbEncrypt(key, "secret");
    EXPECT_THAT([&] { aes128EcbDecrypt(md5("another"), cipher); }, failsWith("bad padding"));
    EXPECT_THAT([&] { aes128EcbDecrypt(key, cipher + 'x'); }, failsWith("16-byte blocks"));
    EXPECT_THAT([&] { aes128EcbEncrypt("short", "secret"); }, failsWith("16 bytes"));
}

TEST(Crypto, TheCipherOfATextTakesAndGivesOnlyUtf8) {
    const std::string key = sha1("passphrase").substr(0, 16);
    for (const char* text : {"", "Gr\u00fc\u00dfe", "\x7f", "\u20ac", "\U0001d11e", "\uffff", "\U0010ffff"}) {
        EXPECT_EQ(aes128EcbDecryptText(key, aes128EcbEncryptText(key, text)), text) << text;
    }
    // A Latin-1 byte, a lone continuation, overlong forms, a surrogate, beyond U+10FFFF, cut short, broken off.
    for (const char* bytes : {"caf\xe9", "\x80", "\xc1\xbf", "\xe0\x9f\xbf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                              "\xf5\x80\x80\x80", "\xe2\x82", "\xe2\x28\xa1", "\xe2\x82\x28", "\xf0\x9d\x84"}) {
        EXPECT_THAT([&] { aes128EcbEncryptText(key, bytes); }, failsWith("not UTF-8")) << toHex(bytes);
        const std::string cipher = aes128EcbEncrypt(key, bytes);
        EXPECT_THAT([&] { aes128EcbDecryptText(key, cipher); }, failsWith("not UTF-8")) << toHex(bytes);
    }
}

// Under another key the padding passes now and then; what it leaves is then almost never a text.
TEST(Crypto, ACipherTextWhosePaddingPassesUnderAnotherKeyIsNoText) {
    const std::string key = sha1("before").substr(0, 16);
    const std::string otherKey = sha1("after").substr(0, 16);
    std::string cipher;
    for (int tried = 0; cipher.empty() && tried < 10'000; ++tried) {
        const std::string candidate = aes128EcbEncryptText(key, fmt::format("Secret{}", tried));
        try {
            aes128EcbDecrypt(otherKey, candidate);
            cipher = candidate;
        } catch (const std::runtime_error&) {
        }
    }
    ASSERT_FALSE(cipher.empty());
    EXPECT_THAT([&] { aes128EcbDecryptText(otherKey, cipher); }, failsWith("not UTF-8"));
}

TEST(Crypto, BcryptHashesAreSaltedAndVerify) {
    const std::string hash = bcryptHash("Grüße");
    EXPECT_THAT(hash, testing::MatchesRegex(R"(\$2a\$10\$.{53})"));
    EXPECT_EQ(crypt("Grüße", hash.c_str()), hash);
    EXPECT_NE(bcryptHash("Grüße"), hash);

    const std::string longHash = bcryptHash(std::string(1000, 'x'));
    EXPECT_EQ(crypt(std::string(72, 'x').c_str(), longHash.c_str()), longHash);
    EXPECT_THAT([] { bcryptHash(std::string("a\0b", 3)); }, failsWith("NUL"));
}

TEST(Crypto, ComparisonTakesNoPrefixForTheWhole) {
    EXPECT_TRUE(equalsInConstantTime("abc", "abc"));
    EXPECT_FALSE(equalsInConstantTime("abc", "abd"));
    EXPECT_FALSE(equalsInConstantTime("", "abc"));
}

}  // namespace
}  // namespace trelvon
