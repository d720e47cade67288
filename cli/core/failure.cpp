#include "core/failure.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "core/numbers.h"
#include "platform/database.h"
#include "platform/host.h"
#include "platform/text.h"

namespace trelvon {
namespace {

thread_local FailedRemovals* innermostFailedRemovals = nullptr;

void logFailure(const std::string& text, const std::exception& error) {
    objlog.error("{}", text.empty() ? kindAndMessage(error) : text + error.what());
}

}  // namespace

const Logger objlog(currentUser());

std::string attempt(const Failure& failure, const std::function<std::string()>& work) {
    try {
        return attemptSql(failure, work);
    } catch (const RangeTooWide&) {
        return std::string(rangeTooWideReply);
    } catch (const std::exception& error) {
        logFailure(failure.verbLog.value_or(failure.log), error);
        return failure.verbLog ? failure.verbReply : failure.reply;
    }
}

std::string attemptSql(const Failure& failure, const std::function<std::string()>& work) {
    try {
        return work();
    } catch (const SqlError& error) {
        logFailure(failure.log, error);
        return failure.reply;
    }
}

FailedRemovals::FailedRemovals() : outer_(innermostFailedRemovals) {
    innermostFailedRemovals = this;
}

FailedRemovals::~FailedRemovals() {
    innermostFailedRemovals = outer_;
}

void FailedRemovals::report(std::string failure) {
    if (innermostFailedRemovals) {
        innermostFailedRemovals->failures_.push_back(std::move(failure));
    }
}

std::string kindAndMessage(const std::exception& error) {
    const char* mangled = typeid(error).name();
    const std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, nullptr),
                                                                std::free);
    // Our own kinds are named, such as SqlError; those of the language's library (std::runtime_error and the rest) are
    // no word for an operator.
    constexpr std::string_view ours = "trelvon::";
    const std::string_view kind = demangled ? demangled.get() : "";
    return fmt::format("{}: {}", kind.starts_with(ours) ? kind.substr(ours.size()) : "Error", error.what());
}

}  // namespace trelvon
