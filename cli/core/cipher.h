#pragma once

#include <string>
#include <string_view>

// The stored forms of secrets. Existing rows and the switch depend on them, so they cannot change.
namespace trelvon {

// AES-128 under the setting cipherpassphrase, as Base64; the empty text stays empty. Both throw while no passphrase
// is set, and for bytes that are not UTF-8: encryptContains for the text it is given, decryptContains for what it
// deciphers. decryptContains also throws for a text that is not Base64 or whose padding is wrong. So a text made
// under another passphrase nearly always throws, but not always: a text that deciphers is no proof of the passphrase.
std::string encryptContains(std::string_view text);
std::string decryptContains(std::string_view cipherText);

// MD5 as 32 hexadecimal digits.
std::string encryptPassword(std::string_view text);
// The A1 hash of SIP digest authentication, over the trimmed texts.
std::string sipEncryptPassword(std::string_view user, std::string_view password, std::string_view domain);

}  // namespace trelvon
