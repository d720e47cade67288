#pragma once

#include "core/base_class.h"

namespace trelvon {

// `alarmcode`: numbers that callers dial to set an alarm call.
class alarm : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `autoattendant`: numbers that play a menu and transfer the caller by the key pressed.
class autoattendant : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `autoattendantsms`: the text messages that the steps of an auto attendant send.
class AutoattendantSms : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `daymod`: the template of working days and hours.
class daymod : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
};

// `vmgroup`: numbers that stand for the mailboxes of several stations.
class VmGroup : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `vgcode`: numbers that callers dial to hear a voice guidance.
class voiceGuidance : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string delete_(const Words& words) override;
};

}  // namespace trelvon
