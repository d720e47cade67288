#pragma once

#include "core/base_class.h"

namespace trelvon {

// `accessright`: the machines that agents work from, and the states that each may choose.
class AccessRight : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `acd`: numbers that lead callers into a call-centre queue.
class acd : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
    std::string config(const Words& words);
    std::string reload(const Words& words);
};

// `acd2agent`: the call-centre application's own records of agents and their tiers.
class Acd2Agent : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `acdsetting`: the group of an ACD, and whether its waiting calls may be picked up.
class Acdsetting : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `useragent`: the agents of the switch's call centre, and their queues.
class Agent : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;

private:
    static std::optional<std::string> rangeRefusal(const Numbers& names);
};

// `agentshift`: the agents' working shifts.
class AgentShift : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `dss`: a phone's busy-lamp keys.
class Dss : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `ocdir`: entries of the operator console's directory.
class Ocdir : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string update(const Words& words) override;
};

// `ocdss`: an operator's DSS keys.
class Ocdss : public baseClass {
public:
    using baseClass::baseClass;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `pbxacd`: numbers whose callers wait in one of the switch's FIFO queues.
class PbxAcd : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `queue`: the settings of call-centre queues.
class queueMaster : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
};

// `switchacd`: ACD numbers whose members are written straight into the switch's tables.
class switchacd : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

}  // namespace trelvon
