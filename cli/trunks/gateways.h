#pragma once

#include "core/checks.h"
#include "core/options.h"
#include "core/tables.h"

// The inbound gateways' table, and the checks that the options of both kinds of gateway share.
namespace trelvon {

inline constexpr KeyedTable inboundGateways{"pbx.inboundgateway", "gwcode"};

inline constexpr Reference knownController{tables::gatewayControllers, "GatewayController Code Does Not Exist!!"};
inline constexpr Check numeric{isNumeric, "-error Invalid value for {option} : '{value}', Please enter numeric only",
                               Check::onExecution};
inline constexpr Check stripPattern{isStripPattern, "Numberstrip Pattern Incorrect... Use (++,--,0-9) ",
                                    Check::onExecution};

}  // namespace trelvon
