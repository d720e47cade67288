#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trelvon {

// While it lives, each of the secrets is written "****" in this thread's log lines. Scopes nest.
// A secret of fewer than four bytes is hidden only where no letter or digit touches it: blanking every "1" of a line
// would both spoil the line and give the secret away.
class HiddenInLogs {
public:
    explicit HiddenInLogs(std::vector<std::string> secrets);
    HiddenInLogs(const HiddenInLogs&) = delete;
    HiddenInLogs& operator=(const HiddenInLogs&) = delete;
    ~HiddenInLogs();

private:
    friend std::string hideSecrets(std::string_view text);
    class Finder;

    std::unique_ptr<const Finder> finder_;
    const HiddenInLogs* outer_;
};

// The text as this thread would log it. Secrets that overlap become one "****".
std::string hideSecrets(std::string_view text);

}  // namespace trelvon
