#include "platform/crypto.h"

#include <crypt.h>
#include <fmt/core.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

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

// As RFC 3629 has it: no overlong form, no surrogate, nothing beyond U+10FFFF.
bool isUtf8(std::string_view bytes) {
    const auto at = [&](std::size_t index) { return static_cast<unsigned char>(bytes[index]); };
    for (std::size_t start = 0; start < bytes.size();) {
        const unsigned char lead = at(start);
        std::size_t length = 1;
        unsigned char lowest = 0x80;  // the bounds of the second byte
        unsigned char highest = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            lowest = lead == 0xe0 ? 0xa0 : lowest;
            highest = lead == 0xed ? 0x9f : highest;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            lowest = lead == 0xf0 ? 0x90 : lowest;
            highest = lead == 0xf4 ? 0x8f : highest;
        } else if (lead >= 0x80) {
            return false;
        }
        if (length > 1) {
            if (bytes.size() - start < length || at(start + 1) < lowest || at(start + 1) > highest) {
                return false;
            }
            for (std::size_t next = start + 2; next < start + length; ++next) {
                if ((at(next) & 0xc0) != 0x80) {
                    return false;
                }
            }
        }
        start += length;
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
