#pragma once

#include "core/base_class.h"

namespace trelvon {

// `conference`: numbers that callers dial to meet.
class conference : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `conferenceroom`: rooms in which conferences are scheduled.
class conferenceRoom : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `radionet`: the codes of radio nets.
class RadioNet : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `groupconference`: numbers that bring a list of members together.
class GroupConference : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

struct PagingKind;

// Numbers that call a whole list at once. The two kinds differ only in their texts and options.
class PagingNumber : public baseClass {
public:
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;

protected:
    PagingNumber(bool queued, const PagingKind& kind) : baseClass(queued), kind_(kind) {}

private:
    const PagingKind& kind_;
};

// `emergencyconference`: numbers that call their list into a conference.
class EmergencyConference : public PagingNumber {
public:
    explicit EmergencyConference(bool queued);
};

// `announcement`: public-address numbers.
class Announcement : public PagingNumber {
public:
    explicit Announcement(bool queued);
};

// `membergroup`: named sets of extensions.
class MemberGroup : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;

    static bool hasQuotedOperands(const Words& words);
};

// `voicestream`: the servers that voice is streamed to.
class VoiceStream : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `rateannounce`: the files that announce a rate.
class RateAnnounce : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

// `codeblue`: emergency codes and the alerts that they raise.
class codeblue : public baseClass {
public:
    using baseClass::baseClass;
    std::string create(const Words& words) override;
    std::string read(const Words& words) override;
    std::string update(const Words& words) override;
    std::string delete_(const Words& words) override;
};

}  // namespace trelvon
