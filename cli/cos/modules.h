#pragma once

#include "core/base_class.h"

namespace trelvon {

// `accesscode`: the numbers that take a caller out to a trunk.
class accesscode : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `actioncode`: the numbers that trigger an action of the exchange.
class actioncodelist : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `alarm`: the schedule of alarm calls.
class newalarm : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `code`: the feature access codes.
class code : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `denylist`: the numbers that are barred for the whole exchange.
class denylist : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `dialcode`: the prefixes of the four dial classes.
class dialcode : public baseClass {
public:
    using baseClass::baseClass;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
};

// `dod`: the numbers that extensions present to the outside.
class dod : public baseClass {
public:
    using baseClass::baseClass;
    std::string read(const Words& words) override;
};

// `nbh`: the holiday windows of a number.
class nbh : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `outboundcos`: the outbound classes of service.
class outboundcos : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `phoneStatus`: the codes that set the status of a phone.
class phoneStatus : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `pulsemaster`: the charging pulses.
class PulseMaster : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `systemconfig`: the settings of the whole exchange.
class SystemConfig : public baseClass {
public:
    using baseClass::baseClass;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
};

}  // namespace trelvon
