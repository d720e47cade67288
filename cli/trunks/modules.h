#pragma once

#include "core/base_class.h"

namespace trelvon {

// `gateway`: the trunk gateways through which calls leave.
class gateway : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `gatewaycontroller`: call limits that several gateways share.
class gatewaycontroller : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `gwinbound`: the gateways through which calls arrive.
class inboundGateway : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `inboundcos`: what may happen to a call for a number.
class inboundcos : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `cosgroup`: destinations that are replaced for the outbound classes of service that name the group.
class Groupwisecos : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `did`: the outside numbers that reach a number of the exchange directly.
class did : public baseClass {
public:
    using baseClass::baseClass;
    std::string read(const Words& words) override;
};

// `dnibasedrouting`: rules that route an arriving call by the number dialled.
class DniBasedRouting : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `cbr`: rules that route an arriving call by its caller and the time of day.
class cliBaseRouting : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string delete_(const Words& words) override;
};

}  // namespace trelvon
