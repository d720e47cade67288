#pragma once

#include <string_view>

#include "platform/mysql.h"

// The IMS subscriber that `kval` writes from a number's keys.
namespace trelvon {

// The keys as `kval` takes them and the row of pbx.extensions keeps them: kvalue, opopc and imsi.
struct ImsKeys {
    std::string_view k;
    std::string_view operatorKey;
    std::string_view imsi;
};

// Writes the number's subscriber whole from its keys, in place of any that it has, and tells the IMS subscriber
// service. False, and logged, when it could not be written.
bool writeImsSubscriber(MySql& hss, std::string_view number, const ImsKeys& keys);

}  // namespace trelvon
