#pragma once

#include "core/base_class.h"

// The modules for the exchange as a whole.
namespace trelvon {

class system : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;  // the verb `approval`
    std::string systemApply_Changes(const Words& words);
    std::string systemBookmark(const Words& words);
};

class Switch : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// The short keys of the operator console.
class ocApi : public baseClass {
public:
    using baseClass::baseClass;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
};

}  // namespace trelvon
