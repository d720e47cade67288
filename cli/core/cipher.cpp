#include "core/cipher.h"

#include "core/app_config.h"
#include "core/failure.h"
#include "platform/crypto.h"
#include "platform/text.h"

namespace trelvon {
namespace {

std::string cipherKey() {
    constexpr std::size_t keyLength = 16;
    return sha1(appConfig::getInstance().getCipherpassphrase()).substr(0, keyLength);
}

}  // namespace

std::string encryptContains(std::string_view text) {
    try {
        return text.empty() ? "" : toBase64(aes128EcbEncryptText(cipherKey(), text));
    } catch (const std::exception& error) {
        objlog.error("Error at encryptContains(); {}", error.what());
        throw;
    }
}

std::string decryptContains(std::string_view cipherText) {
    return cipherText.empty() ? "" : aes128EcbDecryptText(cipherKey(), fromBase64(cipherText));
}

std::string encryptPassword(std::string_view text) {
    return toHex(md5(text));
}

std::string sipEncryptPassword(std::string_view user, std::string_view password, std::string_view domain) {
    return encryptPassword(trim(user) + ':' + trim(domain) + ':' + trim(password));
}

}  // namespace trelvon
