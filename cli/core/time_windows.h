#pragma once

#include "platform/sql_text.h"

// Conditions on a row's daily window, from `fromtime` to `totime`; a time is named by its parameter, such as "$2".
// Both ends belong to a window, and one that starts later than it ends holds no time.
namespace trelvon {

inline SqlText windowHolds(SqlText time) {
    return SqlText::compose("{}::time BETWEEN fromtime AND totime", {time});
}

inline SqlText windowHasEndBetween(SqlText from, SqlText to) {
    return SqlText::compose("(fromtime BETWEEN {}::time AND {}::time OR totime BETWEEN {}::time AND {}::time)",
                            {from, to, from, to});
}

}  // namespace trelvon
