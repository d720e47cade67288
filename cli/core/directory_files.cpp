#include "core/directory_files.h"

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <utility>

#include "core/checks.h"
#include "core/cipher.h"
#include "core/failure.h"
#include "core/stopping.h"
#include "core/switch_console.h"
#include "platform/files.h"
#include "platform/text.h"

namespace trelvon {
namespace {

using Element = pugi::xml_node;

constexpr std::string_view declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr std::string_view defaultContext = "default";

bool staysInDirectory(std::string_view number) {
    return !contains(number, "/") && !hasControlCharacter(number);
}

std::string directory() {
    return appConfig::getInstance().getExtPath();
}

bool isRoot(const std::string& path) {
    return consistsOf(path, "/");
}

// Listing a large directory costs more than writing a file in it, so it is listed once for each command.
thread_local bool temporariesSwept = false;

// Every account that may read the directory may lock it, the switch's own included, so a write waits for the lock
// only so long, and a wait that began before a stop ends at the stop, one that began after it at the stop's deadline.
constexpr std::chrono::seconds otherWriterPatience{10};

struct LockWait {
    std::chrono::milliseconds patience;
    int stop;
};

LockWait lockWait() {
    const auto deadline = stopDeadline();
    if (!deadline) {
        return {.patience = otherWriterPatience, .stop = stopNotice()};
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    return {.patience = std::max(left, std::chrono::milliseconds(0)), .stop = -1};
}

// Every write of the directory holds its lock, so no other writer is halfway while this one does. What a writer that
// was killed halfway left behind goes at the first write of the next command.
class DirectoryWrite {
public:
    DirectoryWrite() : DirectoryWrite(lockWait()) {}

private:
    explicit DirectoryWrite(LockWait wait) : lock_(directory(), wait.patience, wait.stop) {
        if (!std::exchange(temporariesSwept, true) && !isRoot(directory())) {
            removeLeftTemporaries(directory());
        }
    }

    DirectoryLock lock_;
};

std::string checked(std::string_view value) {
    if (!fitsDirectoryFile(value)) {
        throw std::invalid_argument("a value holds a control character or a directive of the switch's preprocessor");
    }
    return std::string(value);
}

std::string checkedOr(std::string_view value, std::string_view whenEmpty) {
    return checked(value.empty() ? whenEmpty : value);
}

Element addEntry(Element list, const char* kind, const char* name, const std::string& value) {
    Element entry = list.append_child(kind);
    entry.append_attribute("name") = name;
    entry.append_attribute("value") = value.c_str();
    return entry;
}

// The edits find the first param, and the second and third variable, by their positions.
void addParams(Element params, const xmlFile& file) {
    const auto add = [&](const char* name, const std::string& value) { addEntry(params, "param", name, value); };
    add(file.iscollaboration && file.isappserver ? "password" : "a1-hash", checked(file.extPwd));
    add("vm-password", checked(file.vmPwd));
    add("vm-disk-quota", checkedOr(file.vmDiskQuota, "0"));
    if (file.iscollaboration) {
        add("verto-context", "default");
        add("verto-dialplan", "XML");
        add("jsonrpc-allowed-methods", "verto");
        add("jsonrpc-allowed-event-channels", "demo,conference,presence");
    }
}

void addVariables(Element variables, const xmlFile& file) {
    const auto add = [&](const char* name, const std::string& value) { addEntry(variables, "variable", name, value); };
    add("toll_allow", "domestic,international,local");
    add("accountcode", checkedOr(file.accountCode, file.extNum));
    add("user_context", checkedOr(file.userContext, defaultContext));
    add("effective_caller_id_name", file.extNum);
    add("effective_caller_id_number", file.extNum);
    add("outbound_caller_id_name", "$${outbound_caller_name}");
    add("outbound_caller_id_number", "$${outbound_caller_id}");
    // This one is a setting, which may well name a global variable of the switch.
    add("callgroup", file.callGroup);
}

bool isLineBreak(pugi::xml_node node) {
    return node.type() == pugi::node_pcdata && contains(node.value(), "\n");
}

// The switch's preprocessor drops every line that holds "<?", "<include>" or "</include>", with all else on it.
std::string textAfterEdit(pugi::xml_document& document) {
    Element root = document.document_element();
    if (!isLineBreak(root.first_child())) {
        root.prepend_child(pugi::node_pcdata).set_value("\n");
    }
    if (!isLineBreak(root.last_child())) {
        root.append_child(pugi::node_pcdata).set_value("\n");
    }
    std::ostringstream text;
    text << declaration;
    for (const pugi::xml_node node : document.children()) {
        node.print(text, "", pugi::format_raw);
        text << '\n';
    }
    return text.str();
}

// `change` answers whether it changed the document.
bool edit(std::string_view operation, std::string_view number, const std::function<bool(Element document)>& change) {
    try {
        const std::string path = directoryFilePath(number);
        const DirectoryWrite write;
        const std::string content = readFile(path);
        pugi::xml_document document;
        constexpr auto keepLayout = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi;
        if (const auto parsed = document.load_buffer(content.data(), content.size(), keepLayout); !parsed) {
            throw std::runtime_error(path + ": " + parsed.description());
        }
        if (!change(document)) {
            return false;
        }
        replaceFile(path, textAfterEdit(document));
        return true;
    } catch (const std::exception& error) {
        objlog.error("exception at {} message:{}", operation, error.what());
        return false;
    }
}

// Counted from 1, in document order.
Element elementAt(Element document, std::string_view kind, int position) {
    int seen = 0;
    const Element element = document.find_node([&](Element node) { return node.name() == kind && ++seen == position; });
    if (!element) {
        throw std::runtime_error(fmt::format("the file has no {} element number {}", kind, position));
    }
    return element;
}

pugi::xml_attribute attribute(Element entry, const char* name) {
    if (!entry.attribute(name)) {
        throw std::runtime_error(fmt::format("a {} element has no {}", entry.name(), name));
    }
    return entry.attribute(name);
}

bool setIfNamed(Element entry, std::string_view name, std::string_view value) {
    return equalsIgnoreCase(attribute(entry, "name").value(), name) &&
           attribute(entry, "value").set_value(checked(value).c_str());
}

}  // namespace

std::string directoryFilePath(std::string_view number) {
    if (!staysInDirectory(number)) {
        throw std::invalid_argument("a number with \"/\" or a control character cannot have a directory file");
    }
    return fmt::format("{}{}.xml", directory(), number);
}

bool hasDirectoryFile(std::string_view number) {
    return staysInDirectory(number) && fileExists(directoryFilePath(number));
}

void sweepDirectoryAtNextWrite() {
    temporariesSwept = false;
}

bool removeDirectoryFile(std::string_view number) {
    if (isRoot(directory()) || !hasDirectoryFile(number)) {
        return false;
    }
    // Without the lock, an edit that is under way would bring the file back.
    const DirectoryWrite write;
    return removeFile(directoryFilePath(number));
}

std::optional<std::string> takeDirectoryFile(std::string_view number) {
    if (isRoot(directory()) || !hasDirectoryFile(number)) {
        return std::nullopt;
    }
    const std::string path = directoryFilePath(number);
    const DirectoryWrite write;
    std::string content = readFile(path);
    if (!removeFile(path)) {
        return std::nullopt;
    }
    return content;
}

void putDirectoryFileBack(std::string_view number, std::string_view content) {
    const std::string path = directoryFilePath(number);
    const DirectoryWrite write;
    replaceFile(path, content);
}

// The preprocessor reads lines, not XML. Markup is escaped on writing; these two it would find even inside a value.
bool fitsDirectoryFile(std::string_view value) {
    return !hasControlCharacter(value) && !containsIgnoreCase(value, "X-PRE-PROCESS") && !contains(value, "$${");
}

void xmlFile::createExtXml() const {
    const std::string path = directoryFilePath(extNum);
    pugi::xml_document document;
    Element user = document.append_child("include").append_child("user");
    user.append_attribute("id") = checked(extNum).c_str();
    addParams(user.append_child("params"), *this);
    addVariables(user.append_child("variables"), *this);

    std::ostringstream text;
    text << declaration;
    document.print(text, "  ");
    const DirectoryWrite write;
    replaceFile(path, text.str());
}

bool updateGeneralXmlFile(std::string_view number, std::string_view name, std::string_view value) {
    const std::string trimmed = trim(value);
    return edit("updateGeneralXmlFile", number, [&](Element document) {
        if (name == "accountcode") {
            return setIfNamed(elementAt(document, "variable", 2), name, isReset(trimmed) ? trim(number) : trimmed);
        }
        return name == "user_context" &&
               setIfNamed(elementAt(document, "variable", 3), name, isReset(trimmed) ? defaultContext : trimmed);
    });
}

bool updateSipPassword(std::string_view number, std::string_view password, std::string_view domain) {
    if (domain.empty()) {
        objlog.error("{}", noSipDomainReply);
        return false;
    }
    return edit("updateSipPassword", number, [&](Element document) {
        const Element first = elementAt(document, "param", 1);
        return setIfNamed(first, "a1-hash", sipEncryptPassword(number, password, domain)) ||
               setIfNamed(first, "password", trim(password));
    });
}

bool updateVmdiskquota(std::string_view number, std::string_view quota) {
    static constexpr const char* name = "vm-disk-quota";
    return edit("updateVmdiskquota", number, [&](Element document) {
        Element param = document.find_node([](Element node) {
            return node.name() == std::string_view("param") && equalsIgnoreCase(node.attribute("name").value(), name);
        });
        if (!param) {
            param = addEntry(elementAt(document, "params", 1), "param", name, "");
        }
        return setIfNamed(param, name, trim(quota));
    });
}

}  // namespace trelvon
