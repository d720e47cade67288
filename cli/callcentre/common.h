#pragma once

#include "core/kit.h"

// What the call-centre modules share.
namespace trelvon::callcentre {

inline constexpr KeyedTable acds{"pbx.extensions", "extension", "extension_type = 'acd'"};
inline constexpr KeyedTable switchAcds{"pbx.extensions", "extension", "extension_type = 'switchacd'"};
inline constexpr KeyedTable fifoAcds{"pbx.extensions", "extension", "extension_type = 'pbxacd'"};

// In the application database.
inline constexpr KeyedTable queues{"callcenter.m_queue", "systemname"};
inline constexpr KeyedTable switchAgents{"agents", "name"};

inline constexpr char badRange[] = "error-extension number range should be numbric";

// The number's row and its routing row. False when no row was inserted.
bool insertNumber(Sql& db, std::string_view number, std::string_view kind);

// Both answer their own failed statements. The suffix is part of the stored number.
std::string acdGernate(Sql& db, std::string_view kind, const std::string& number, std::string_view suffix = "");
std::string attemptDelete(std::string_view number, const std::function<std::string()>& work);

Failure didFailure(std::string_view number, std::string_view did);

// Gives a number of any kind the DID, or `reset`, as typed, with the usual reply; refused when a number holds the DID
// already. Under the number's lock and then the DID's, so that no other writer gives it meanwhile. Nothing when there
// is no such number.
std::optional<std::string> giveDid(Sql& db, std::string_view number, std::string_view did);

struct QueueStatus {
    std::int64_t timeout = 0;
    // That of the last tier.
    std::string state;
    // The name, status and state of each.
    std::vector<std::vector<std::string>> members;
};

QueueStatus queueStatus(Sql& apps, std::string_view queue);
bool isAgentQueue(Sql& apps, std::string_view queue, std::string_view agent);

// For workers that come to need a second database: one that cannot be reached ends the range, and the replies of the
// numbers before stand.
std::string gatherReplies(const Numbers& numbers, const Failure& failure,
                          const std::function<std::string(const std::string& number)>& worker);

// `attempt`, except that a database that cannot be reached is left to the verb.
std::string attemptConnected(Sql& db, const Failure& failure, const std::function<std::string()>& work);

}  // namespace trelvon::callcentre
