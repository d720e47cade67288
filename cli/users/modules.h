#pragma once

#include "core/base_class.h"

namespace trelvon {

// `company`: the billing companies.
class Company : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `department`: the departments of the billing companies.
class Department : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

}  // namespace trelvon
