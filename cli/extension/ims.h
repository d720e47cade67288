#pragma once

#include <string_view>

#include "platform/mysql.h"

// The IMS subscribers of volte and vonr phones. A failure is logged, and never thrown.
namespace trelvon {

// The tables in which every row carries its number in the column extension_number.
inline constexpr SqlText imsSubscriberTables[] = {"imsu", "impi", "impu", "impi_impu", "impu_visited_network"};

bool isImsSubtype(std::string_view subtype);

// Tells the IMS subscriber service that a subscriber was written ("POST") or removed ("DELETE").
void doUPdateHSSConnectionAction(std::string_view sipUser, std::string_view method);

// Removes as much of the subscriber as can be reached, and tells the service.
void deletevolteExtenstion(MySql& hss, std::string_view number);

}  // namespace trelvon
