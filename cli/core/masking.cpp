#include "core/masking.h"

#include <numeric>

#include "platform/text.h"

namespace trelvon {
namespace {

struct SecretForm {
    std::string_view beginning;  // "*" stands for any word
    std::size_t secretWord;
    bool hidesTheRest = true;
};

constexpr SecretForm secretForms[] = {
    {"extension update * pwd", 5},
    {"extension update * kval", 4, false},
    {"extension update * kval", 6, false},
    {"user update * pwd", 4},
    {"user update * roleagent sippassword", 5},
    {"uc create", 4},
    {"uc update * xmpppwd", 4},
    {"webmailuser create * pwd", 4},
    {"mediagateway update * password", 4},
    {"mediagateway update * accesspassword", 4},
    {"conference update * pwd", 4},
};

using Positions = std::vector<std::size_t>;

bool beginsWith(const std::vector<std::string>& words, const Positions& positions, std::string_view beginning) {
    const auto wanted = split(beginning, ' ');
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (i == positions.size() || (wanted[i] != "*" && !equalsIgnoreCase(words[positions[i]], wanted[i]))) {
            return false;
        }
    }
    return true;
}

// Reads the words at the given positions as a command, and marks its secrets.
void markSecrets(const std::vector<std::string>& words, const Positions& positions, std::vector<bool>& isSecret) {
    for (const SecretForm& form : secretForms) {
        if (!beginsWith(words, positions, form.beginning)) {
            continue;
        }
        for (std::size_t i = form.secretWord; i < positions.size() && (form.hidesTheRest || i == form.secretWord);
             ++i) {
            isSecret[positions[i]] = true;
        }
    }
}

std::vector<bool> findSecrets(std::string_view line, const std::vector<std::string>& words) {
    std::vector<bool> isSecret(words.size());
    if (containsIgnoreCase(line, "pwd")) {
        isSecret.back() = true;
    }
    Positions positions(words.size());
    std::iota(positions.begin(), positions.end(), 0);
    markSecrets(words, positions, isSecret);
    // A stray blank shifts the words and spoils the command, but the operator has typed the secret all the same.
    std::erase_if(positions, [&](std::size_t position) { return words[position].empty(); });
    markSecrets(words, positions, isSecret);
    return isSecret;
}

}  // namespace

std::vector<std::string> secretsOf(std::string_view line) {
    const auto words = split(line, ' ');
    const auto isSecret = findSecrets(line, words);
    std::vector<std::string> secrets;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (isSecret[i]) {
            secrets.push_back(words[i]);
        }
    }
    return secrets;
}

std::vector<std::string> maskedWords(std::string_view line) {
    auto words = split(line, ' ');
    const auto isSecret = findSecrets(line, words);
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (isSecret[i]) {
            words[i] = "****";
        }
    }
    return words;
}

std::string pwd_hide(std::string_view line) {
    return secretsOf(line).empty() ? std::string(line) : ' ' + join(maskedWords(line), " ");
}

}  // namespace trelvon
