#include "platform/json.h"

#include "platform/text.h"

#include <nlohmann/json.hpp>

namespace trelvon {
namespace {

std::string jsonString(std::string_view text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

JsonObject& JsonObject::addText(std::string_view name, std::optional<std::string_view> value) {
    return add(name, value ? jsonString(*value) : "null");
}

JsonObject& JsonObject::addBool(std::string_view name, bool value) {
    return add(name, value ? "true" : "false");
}

JsonObject& JsonObject::addInteger(std::string_view name, std::int64_t value) {
    return add(name, std::to_string(value));
}

JsonObject& JsonObject::addList(std::string_view name, const std::vector<JsonObject>& objects) {
    std::vector<std::string> texts;
    texts.reserve(objects.size());
    for (const JsonObject& object : objects) {
        texts.push_back(object.text());
    }
    return add(name, '[' + join(texts, ",") + ']');
}

std::string JsonObject::text() const {
    return '{' + join(members_, ",") + '}';
}

JsonObject& JsonObject::add(std::string_view name, std::string_view json) {
    members_.push_back(jsonString(name).append(":").append(json));
    return *this;
}

}  // namespace trelvon
