#pragma once

#include <string>
#include <string_view>

namespace trelvon {

extern const std::string_view trelvonversion;

// The version of the installed package; empty when it is not installed. Throws when the package database cannot be
// asked. Asking takes longer than most commands do, so it is only for where the version is shown.
std::string TavroCliUpgradeVersion();

}  // namespace trelvon
