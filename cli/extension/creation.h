#pragma once

#include "core/app_config.h"
#include "core/words.h"
#include "extension/defaults.h"
#include "extension/kinds.h"

namespace trelvon {

// One `extension create`, with all that is the same for its numbers. What costs a file or a program is asked for once,
// when the first number needs it.
class Creation {
public:
    Creation(Sql& db, const Kind& kind, const Words& words) : db(db), kind(kind), words(words) {}

    std::string_view typeWord() const { return kind.is(Kind::createdAsTyped) ? std::string_view(words[3]) : kind.word; }
    // Empty when none is set.
    const std::string& domain();
    // That of the defaults file, or else the setting.
    std::string sipPassword();
    const std::string& mailboxDomain();
    const std::optional<ExtensionDefaults>& defaults();

    const appConfig& config = appConfig::getInstance();
    Sql& db;
    Sql apps = config.gettavroAppsConnection();
    const Kind& kind;
    const Words& words;

private:
    std::optional<std::string> domain_;
    std::optional<std::string> defaultPassword_;
    std::optional<std::string> mailboxDomain_;
    std::optional<std::optional<ExtensionDefaults>> defaults_;
};

// The creators of the numbers that have passwords. Each answers the reply for one number.
std::string createExtension(Creation& creation, const std::string& number);
std::string createAgentExtension(Creation& creation, const std::string& number);
std::string createRemoteUser(Creation& creation, const std::string& number);

std::string alreadyDefined(std::string_view number, std::string_view kind);

}  // namespace trelvon
