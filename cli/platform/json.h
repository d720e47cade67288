#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trelvon {

// Writes a JSON object, its members in the order in which they are added.
class JsonObject {
public:
    // An absent text is null. Bytes that are not UTF-8 become U+FFFD.
    JsonObject& addText(std::string_view name, std::optional<std::string_view> value);
    JsonObject& addBool(std::string_view name, bool value);
    JsonObject& addInteger(std::string_view name, std::int64_t value);
    JsonObject& addList(std::string_view name, const std::vector<JsonObject>& objects);

    std::string text() const;

private:
    JsonObject& add(std::string_view name, std::string_view json);

    std::vector<std::string> members_;
};

}  // namespace trelvon
