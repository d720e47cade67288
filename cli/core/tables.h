#pragma once

#include "core/keyed_table.h"

// The tables of the main database that more than one folder of modules looks into.
namespace trelvon::tables {

inline constexpr KeyedTable extensions{"pbx.extensions", "extension"};
inline constexpr KeyedTable routingRows{"pbx.didmapping", "ext_number"};
inline constexpr KeyedTable serviceCodes{"pbx.extensions_services", "extension"};
inline constexpr KeyedTable attendantSettings{"pbx.autoattendent", "extension"};

inline constexpr KeyedTable companies{"billing.m_company", "code"};
inline constexpr KeyedTable departments{"billing.m_department", "code"};
inline constexpr KeyedTable designations{"billing.m_designation", "code"};
inline constexpr KeyedTable tenants{"pbx.m_tenantmaster", "code"};

inline constexpr KeyedTable inboundClasses{"pbx.inboundcos", "cos"};
inline constexpr KeyedTable outboundClasses{"pbx.outboundcos", "cos"};
inline constexpr KeyedTable cosGroups{"pbx.cosgroup", "cosgroup"};

inline constexpr KeyedTable gateways{"pbx.m_gatewaymaster", "gwcode"};
inline constexpr KeyedTable gatewayGroups{"pbx.m_gatewaymaster", "gwgroup"};
inline constexpr KeyedTable gatewayControllers{"pbx.m_gatewaycontroller", "gatewaycode"};
inline constexpr KeyedTable lineUnits{"pbx.m_control_rluserver", "rlucode"};

inline constexpr KeyedTable memberGroups{"pbx.m_groupmaster", "groupcode"};
inline constexpr KeyedTable extensionGroups{"pbx.m_extgroupmaster", "groupcode"};
inline constexpr KeyedTable radioNets{"pbx.m_radionetmaster", "netcode"};

}  // namespace trelvon::tables
