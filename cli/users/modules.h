#pragma once

#include "core/base_class.h"

namespace trelvon {

// `user`: the login accounts, with their roles and agent settings.
class usersPwd : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;

private:
    std::string updateAgentRole(const Words& words) const;
};

// `userrolemaster`: the roles that a login account can hold.
class UserRole : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
};

// `usergroup`: the groups of login accounts.
class UserGroup : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `uc`: the numbers that stand for an XMPP account.
class Uc : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `vip`: the VIP entries of office extensions.
class vipMaster : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `allowdenylist`: the numbers that an outbound class of service may or may not call.
class allowDenyList : public baseClass {
public:
    using baseClass::baseClass;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
};

// `group`: the groups that extensions carry.
class group : public baseClass {
public:
    using baseClass::baseClass;
    std::string read(const Words& words) override;
};

// `webmailuser`: the machine's mail accounts.
class WebmailUser : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
};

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

// `designation`: the job titles.
class Designation : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `tenantcode`: the tenants.
class TenantCode : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

}  // namespace trelvon
