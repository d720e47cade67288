#pragma once

#include "core/base_class.h"

namespace trelvon {

// `channel`: the named channels.
class Channel : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `channelmatrix`: five channel values for a pair of numbers.
class ChannelMatrix : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `companydirectory`: the company's contacts, which are also its VIP entries.
class CompanyDirectory : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `docketstatus`: the states that a docket can be given.
class docketStatus : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `dosamapping`: the mobile numbers of a phone. Its verb `add` is create.
class dosaMapping : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `extgroupmaster`: the codes and names of the extension groups.
class extgroupmaster : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `oc`: the operators of the operator console.
class operatorConsole : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `phone`: the catalogue of phone makers and models.
class phone : public baseClass {
public:
    using baseClass::baseClass;
    std::string read(const Words& words) override;
};

// `phonebook`: the entries of the personal phone books.
class phonebook : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

}  // namespace trelvon
