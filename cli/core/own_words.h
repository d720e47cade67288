#pragma once

#include "core/base_class.h"

// The object words that need no module of their own.
namespace trelvon {

std::string underConstruction(baseClass& module, const Words& words);

// `pri` only echoes its line.
class Pri : public baseClass {
public:
    using baseClass::baseClass;
    std::string echo(const Words& words);
};

// `nmsalert` only acknowledges its line: the alert is sent by the follow-ups, as for any other command.
class NmsAlert : public baseClass {
public:
    using baseClass::baseClass;
    std::string acknowledge(const Words& words);
};

}  // namespace trelvon
