#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Digests, keys and cipher texts are raw bytes. Failures throw std::runtime_error.
namespace trelvon {

std::string sha1(std::string_view bytes);
std::string md5(std::string_view bytes);

// Lower case, two digits a byte.
std::string toHex(std::string_view bytes);
// The standard alphabet without line breaks. Padding is written, and may be left out when reading.
std::string toBase64(std::string_view bytes);
std::string fromBase64(std::string_view text);

// The key has 16 bytes; the padding is PKCS#5.
std::string aes128EcbEncrypt(std::string_view key, std::string_view plain);
std::string aes128EcbDecrypt(std::string_view key, std::string_view cipher);
// The same for texts, which must be UTF-8. Under a wrong key the padding alone passes about one time in 256; bytes
// that are no text then fail too, though this check is no proof of the key.
std::string aes128EcbEncryptText(std::string_view key, std::string_view text);
std::string aes128EcbDecryptText(std::string_view key, std::string_view cipher);

std::string randomBytes(std::size_t count);
// A "$2a$" hash of cost 10 with a fresh salt.
std::string bcryptHash(std::string_view password);
bool equalsInConstantTime(std::string_view a, std::string_view b);

}  // namespace trelvon
