#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace trelvon {

// The "key = value" text of the configuration files: ISO 8859-1 with backslash escapes in, UTF-8 out.
class Properties {
public:
    using Entries = std::map<std::string, std::string, std::less<>>;

    // Throws std::runtime_error when the file cannot be read; both throw it for a \u without four hexadecimal digits.
    static Properties load(const std::string& path);
    static Properties parse(std::string_view text);

    std::optional<std::string> find(std::string_view key) const;
    // The fallback stands for a missing key only: an empty value stays empty.
    std::string get(std::string_view key, std::string_view fallback = "") const;
    const Entries& entries() const { return entries_; }

private:
    Entries entries_;
};

}  // namespace trelvon
