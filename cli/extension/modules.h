#pragma once

#include "core/base_class.h"

namespace trelvon {

// `extension`: phones, agents and the other numbers of kinds.h.
class extension : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

inline constexpr char badExtensionRange[] = "error-extension number range should be numbric";

}  // namespace trelvon
