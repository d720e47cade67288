#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/sql.h"

// The starting values of new extensions, from default.config. A failure is logged, and never thrown.
namespace trelvon {

// The key sipPassword, trimmed; empty when there is none.
std::string getDefaultconfigPassword();

struct ExtensionDefaults {
    int ringTime = 0;
    int callWaitingStatus = 0;
    std::string dayInboundcos;
    std::string dayOutboundcos;
    std::string nightInboundcos;
    std::string nightOutboundcos;
    bool videoCall = false;
    bool record = false;
    bool vm = false;
    bool dnd = false;
    bool intercom = false;
    bool local = false;
    bool isd = false;
    bool national = false;
};

// Nothing when there is no such file.
std::optional<ExtensionDefaults> readExtensionDefaults();

// Writes the defaults into the number's row, and puts their services in the place of all that it has.
void updateDefaultconfigExt(Sql& db, std::string_view number, const ExtensionDefaults& defaults);

}  // namespace trelvon
