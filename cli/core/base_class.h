#pragma once

#include <functional>
#include <string>

#include "core/app_config.h"
#include "core/failure.h"
#include "core/numbers.h"
#include "core/words.h"

namespace trelvon {

// What a module answers for a command that it has accepted while commands are queued.
inline constexpr std::string_view queueMarker = "trelvon";

// The base of every command module. A module is built for one command, and overrides the verbs that its row of the
// dispatch table offers.
class baseClass {
public:
    explicit baseClass(bool queued) : istrelvon(queued) {}
    virtual ~baseClass() = default;

    virtual std::string create(const Words& /*words*/) { return ""; }
    virtual std::string read(const Words& /*words*/) { return ""; }
    virtual std::string update(const Words& /*words*/) { return ""; }
    virtual std::string delete_(const Words& /*words*/) { return ""; }

protected:
    enum class On { main, apps, users };
    using Worker = std::function<std::string(Sql&)>;

    // The frame of a verb that only looks: it runs the worker on a connection of its own, and when the worker throws
    // it logs and answers the failure. A worker that needs a second database asks _objapp for it.
    std::string show(const Failure& failure, const Worker& worker) const { return show(On::main, failure, worker); }
    std::string show(On database, const Failure& failure, const Worker& worker) const;

    // The frame of a verb that changes something: the same, but only the queue marker while commands are queued.
    std::string change(const Failure& failure, const Worker& worker) const { return change(On::main, failure, worker); }
    std::string change(On database, const Failure& failure, const Worker& worker) const;

    // Both frames for a number or a range, on one connection to the main database: the worker's replies, joined.
    using NumberWorker = std::function<std::string(Sql&, const std::string& number)>;
    std::string showEach(const Numbers& numbers, const Failure& failure, const NumberWorker& worker) const;
    std::string changeEach(const Numbers& numbers, const Failure& failure, const NumberWorker& worker) const;

    const appConfig& _objapp = appConfig::getInstance();
    const bool istrelvon;
};

}  // namespace trelvon
