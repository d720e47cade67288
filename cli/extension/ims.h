#pragma once

#include <string_view>

#include "platform/mysql.h"

// The IMS subscribers of volte and vonr phones, and of any number that `kval` has given keys.
namespace trelvon {

// The tables in which every row carries its number in the column extension_number.
inline constexpr SqlText imsSubscriberTables[] = {"imsu", "impi", "impu", "impi_impu", "impu_visited_network"};

bool isImsSubtype(std::string_view subtype);

// Whether `kval` has given the number of this row of pbx.extensions keys, and with them an IMS subscriber, whatever its
// kind and subtype; the row holds the column imsi. `authentication reset` clears the keys and leaves the subscriber, so
// it counts too. A number that no `kval` has seen has no keys, and the IMS database need not be asked about it.
bool hasImsKeys(const Row& row);

// Tells the IMS subscriber service that a subscriber was written ("POST") or removed ("DELETE"). A failure is only
// logged.
void doUPdateHSSConnectionAction(std::string_view sipUser, std::string_view method);

// Deletes the subscriber's rows from every table in one transaction: all or nothing. The caller tells the service. When
// the commit is lost with its connection, a new connection asks whether it landed: its locking read waits until the
// server has ended the lost transaction, which holds the rows, and it landed where no table holds the number any more.
// Then the removal stands, and `hss` is lost for the caller to replace. The first failure, a lost commit that did not
// land and one whose outcome cannot be asked, is logged and thrown.
void removeImsSubscriber(MySql& hss, std::string_view number);

// Removes the subscriber's rows table by table, and then tells the service. The first failure is only logged, and
// leaves the rest of the rows, untold; a database that it cannot reach is no loss of the command that runs it.
void deletevolteExtenstion(MySql& hss, std::string_view number);

}  // namespace trelvon
