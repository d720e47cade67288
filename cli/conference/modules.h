#pragma once

#include "core/base_class.h"

namespace trelvon {

// `conference`: numbers that callers dial to meet.
class conference : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

}  // namespace trelvon
