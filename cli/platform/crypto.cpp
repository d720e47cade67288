#include "platform/crypto.h"

#include <crypt.h>
#include <fmt/core.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace trelvon {
namespace {

constexpr std::size_t aesBlockSize = 16;
constexpr std::string_view base64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

enum class Direction { decrypt = 0, encrypt = 1 };

const unsigned char* bytesOf(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}
unsigned char* bufferOf(std::string& text) {
    return reinterpret_cast<unsigned char*>(text.data());
}

void require(bool condition, const char* failure) {
    if (!condition) {
        throw std::runtime_error(failure);
    }
}

std::string digest(const EVP_MD* algorithm, std::string_view bytes) {
    std::string result(EVP_MD_get_size(algorithm), '\0');
    require(EVP_Digest(bytes.data(), bytes.size(), bufferOf(result), nullptr, algorithm, nullptr) == 1,
            "the digest is not available");
    return result;
}

std::string aes128Ecb(Direction direction, std::string_view key, std::string_view input) {
    require(key.size() == aesBlockSize, "the key must have 16 bytes");
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                  EVP_CIPHER_CTX_free);
    require(context && EVP_CipherInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, bytesOf(key), nullptr,
                                         static_cast<int>(direction)) == 1,
            "the cipher is not available");
    std::string output(input.size() + aesBlockSize, '\0');
    int size = 0;
    int lastSize = 0;
    require(
        EVP_CipherUpdate(context.get(), bufferOf(output), &size, bytesOf(input), static_cast<int>(input.size())) == 1,
        "the cipher failed");
    require(EVP_CipherFinal_ex(context.get(), bufferOf(output) + size, &lastSize) == 1,
            "bad padding: the key is wrong or the cipher text is damaged");
    output.resize(size + lastSize);
    return output;
}

// The characters of RFC 3629 by their first byte. The bounds of the second byte rule out overlong forms, surrogates
// and all beyond U+10FFFF; any further byte is a continuation.
struct Utf8Form {
    unsigned char firstLead;
    unsigned char lastLead;
    std::size_t length;
    unsigned char lowestSecond = 0x80;
    unsigned char highestSecond = 0xbf;
};

constexpr Utf8Form utf8Forms[] = {
    {0x00, 0x7f, 1},
    {0xc2, 0xdf, 2},
    {0xe0, 0xe0, 3, 0xa0},
    {0xe1, 0xec, 3},
    {0xed, 0xed, 3, 0x80, 0x9f},
    {0xee, 0xef, 3},
    {0xf0, 0xf0, 4, 0x90},
    {0xf1, 0xf3, 4},
    {0xf4, 0xf4, 4, 0x80, 0x8f},
};

// Zero when the bytes do not begin with a whole character.
std::size_t firstCharacterLength(std::string_view bytes) {
    const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(bytes[index]); };
    const Utf8Form* form = std::ranges::find_if(utf8Forms, [&](const Utf8Form& candidate) {
        return byte(0) >= candidate.firstLead && byte(0) <= candidate.lastLead;
    });
    if (form == std::end(utf8Forms) || bytes.size() < form->length) {
        return 0;
    }
    if (form->length > 1 && (byte(1) < form->lowestSecond || byte(1) > form->highestSecond)) {
        return 0;
    }
    for (std::size_t next = 2; next < form->length; ++next) {
        if ((byte(next) & 0xc0) != 0x80) {
            return 0;
        }
    }
    return form->length;
}

bool isUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t length = firstCharacterLength(bytes);
        if (length == 0) {
            return false;
        }
        bytes.remove_prefix(length);
    }
    return true;
}

}  // namespace

std::string sha1(std::string_view bytes) {
    return digest(EVP_sha1(), bytes);
}

std::string md5(std::string_view bytes) {
    return digest(EVP_md5(), bytes);
}

std::string toHex(std::string_view bytes) {
    std::string hex;
    for (const unsigned char byte : bytes) {
        hex += fmt::format("{:02x}", byte);
    }
    return hex;
}

std::string toBase64(std::string_view bytes) {
    std::string text((bytes.size() + 2) / 3 * 4, '\0');
    EVP_EncodeBlock(bufferOf(text), bytesOf(bytes), static_cast<int>(bytes.size()));
    return text;
}

// OpenSSL's decoder lets blanks and misplaced padding pass.
std::string fromBase64(std::string_view text) {
    if (text.size() % 4 == 0) {
        text.remove_suffix(text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0);
    }
    require(text.size() % 4 != 1 && text.find_first_not_of(base64Digits) == std::string_view::npos,
            "the text is not Base64");
    std::string bytes;
    unsigned bits = 0;
    int bitCount = 0;
    for (const char digit : text) {
        bits = bits << 6 | base64Digits.find(digit);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes += static_cast<char>(bits >> bitCount);
        }
    }
    return bytes;
}

std::string aes128EcbEncrypt(std::string_view key, std::string_view plain) {
    return aes128Ecb(Direction::encrypt, key, plain);
}

std::string aes128EcbDecrypt(std::string_view key, std::string_view cipher) {
    require(!cipher.empty() && cipher.size() % aesBlockSize == 0, "the cipher text is not made of 16-byte blocks");
    return aes128Ecb(Direction::decrypt, key, cipher);
}

std::string aes128EcbEncryptText(std::string_view key, std::string_view text) {
    require(isUtf8(text), "the text is not UTF-8");
    return aes128EcbEncrypt(key, text);
}

std::string aes128EcbDecryptText(std::string_view key, std::string_view cipher) {
    std::string text = aes128EcbDecrypt(key, cipher);
    require(isUtf8(text), "the deciphered bytes are not UTF-8: the key is wrong or the cipher text is damaged");
    return text;
}

std::string randomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    require(RAND_bytes(bufferOf(bytes), static_cast<int>(count)) == 1, "no random bytes are available");
    return bytes;
}

std::string bcryptHash(std::string_view password) {
    constexpr int cost = 10;
    constexpr std::size_t significantBytes = 72;  // bcrypt reads no more, and crypt refuses a very long password
    require(password.find('\0') == std::string_view::npos, "the password holds a NUL character");
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    require(crypt_gensalt_rn("$2a$", cost, nullptr, 0, salt, sizeof salt) != nullptr, "bcrypt is not available");
    const std::string phrase(password.substr(0, significantBytes));
    const auto workspace = std::make_unique<crypt_data>();
    const char* hash = crypt_rn(phrase.c_str(), salt, workspace.get(), sizeof(crypt_data));
    require(hash != nullptr, "bcrypt failed");
    return hash;
}

bool equalsInConstantTime(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace trelvon
