#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trelvon {

// A dial class or feature was switched on or off.
struct FeatureChange {
    std::string_view object;  // extension, outboundcos or inboundcos
    std::string_view featurecode;
    bool on;
};

// Asks the database, for each number or class name, which traps the change calls for, and sends them.
// Failures are only logged.
void sendSnmpTraps(const FeatureChange& change, const std::vector<std::string>& numbers);

}  // namespace trelvon
