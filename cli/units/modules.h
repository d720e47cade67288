#pragma once

#include "core/base_class.h"

namespace trelvon {

// `node`: the nodes of the cluster.
class node : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `controlrlu`: the remote line units.
class ControlRlu : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `rlu`: a second view of the remote line units, with their current state.
class RLU : public baseClass {
public:
    using baseClass::baseClass;
    std::string read(const Words& words) override;
};

// `rlufailovergateway`: the gateway that a node falls back on to reach a remote line unit.
class rlufailovergateway : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `profilemapping`: which nodes serve a remote line unit.
class ProfileMapping : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `wangateway`: the WAN links.
class wangatewayinterface : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `rsuext`: the extensions that live on a remote unit.
class RsuExt : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `gwcustomdata`: the custom parameters of trunk gateways.
class GwcustomData : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `resourceserver`: the fax, recording, conference and other media servers.
class resourceServer : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `mediagateway`: the media gateways.
class mediaGateway : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

}  // namespace trelvon
