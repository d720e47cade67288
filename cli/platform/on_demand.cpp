#include "platform/on_demand.h"

#include "platform/build_identity.h"
#include "platform/descriptor.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <link.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Defined by a program of this build alone: each of its objects refers to it (TRELVON_ON_DEMAND_IDENTITY), and the
// system's loader refuses one that names another build's before it runs any of the object's code.
extern "C" {
[[gnu::visibility("default")]] extern const char TRELVON_BUILD_SYMBOL;
[[gnu::used]] const char TRELVON_BUILD_SYMBOL = 0;
}

namespace trelvon {
namespace {

// What an object of this program must say that it is.
std::string identityOf(std::string_view kind) {
    return OnDemandIdentity(kind, TRELVON_VERSION, TRELVON_BUILD, nullptr).text;
}

// The address that a pointer of the program's dynamic section stands for: the loader adjusts some of them in place by
// where it put the program, and leaves others as the file has them.
const char* programAddress(const dl_phdr_info& program, ElfW(Addr) pointer) {
    for (int i = 0; i < program.dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = program.dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && pointer - program.dlpi_addr - segment.p_vaddr < segment.p_memsz) {
            return reinterpret_cast<const char*>(pointer);
        }
    }
    return reinterpret_cast<const char*>(program.dlpi_addr + pointer);
}

// The first folder of the program's own run path (DT_RUNPATH or DT_RPATH), if it has one.
std::optional<std::string> programRunPath() {
    std::optional<std::string> found;
    dl_iterate_phdr(
        [](dl_phdr_info* object, size_t, void* data) {
            auto& found = *static_cast<std::optional<std::string>*>(data);
            for (int i = 0; i < object->dlpi_phnum; ++i) {
                if (object->dlpi_phdr[i].p_type != PT_DYNAMIC) {
                    continue;
                }
                const auto* entry =
                    reinterpret_cast<const ElfW(Dyn)*>(object->dlpi_addr + object->dlpi_phdr[i].p_vaddr);
                ElfW(Addr) strings = 0;
                std::optional<ElfW(Xword)> runPath;
                for (; entry->d_tag != DT_NULL; ++entry) {
                    if (entry->d_tag == DT_STRTAB) {
                        strings = entry->d_un.d_ptr;
                    } else if (entry->d_tag == DT_RUNPATH || (entry->d_tag == DT_RPATH && !runPath)) {
                        runPath = entry->d_un.d_val;
                    }
                }
                if (runPath && strings != 0) {
                    const std::string_view folders = programAddress(*object, strings) + *runPath;
                    found = std::string(folders.substr(0, folders.find(':')));
                }
            }
            return 1;  // the first is the program
        },
        &found);
    return found;
}

[[noreturn]] void refuse(const std::string& path, std::string_view reason) {
    throw std::runtime_error(fmt::format("cannot load {}: {}", path, reason));
}

struct stat statusOf(int descriptor, const std::string& path) {
    struct stat status{};
    if (fstat(descriptor, &status) != 0) {
        refuse(path, std::strerror(errno));
    }
    return status;
}

bool onlyRootChanges(const struct stat& status) {
    return status.st_uid == 0 && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The installed folder, walked from `/` without following a link, each folder root's and changed by root alone.
Descriptor openInstalledFolder(const std::string& folder, const std::string& path) {
    if (!folder.starts_with('/')) {
        refuse(path, "the folder is not an absolute path");
    }
    Descriptor at(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::string walked;
    for (std::size_t start = 1; at;) {
        if (!onlyRootChanges(statusOf(at.get(), path))) {
            refuse(path, fmt::format("{} can be changed by an account other than root", walked.empty() ? "/" : walked));
        }
        if (start >= folder.size()) {
            return at;
        }
        std::size_t end = folder.find('/', start);
        end = end == std::string::npos ? folder.size() : end;
        const std::string name = folder.substr(start, end - start);
        walked += '/' + name;
        start = end + 1;
        if (name == "..") {
            refuse(path, "the folder's path goes up");
        }
        if (name.empty() || name == ".") {
            continue;
        }
        at = Descriptor(openat(at.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!at) {
            refuse(path, fmt::format("{}: {}", walked, std::strerror(errno)));
        }
    }
    refuse(path, std::strerror(errno));
}

template <typename Part>
bool readPart(int file, Part& part, std::uint64_t offset) {
    return pread(file, &part, sizeof part, static_cast<off_t>(offset)) == sizeof part;
}

// What is wrong with the file as the object `kind` of this program, read from the file alone, so that none of its code
// runs before it is known: every part that its ELF headers name lies within it, so that mapping it cannot reach beyond
// its end, and its dynamic symbol trelvonOnDemandIdentity says the kind and this program's version and build.
std::optional<std::string> fault(int file, off_t size, std::string_view kind) {
    ElfW(Ehdr) header{};
    if (!readPart(file, header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        return "not a shared object";
    }
    if (header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) || header.e_type != ET_DYN ||
        header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_shentsize != sizeof(ElfW(Shdr))) {
        return "not a shared object of this machine";
    }
    const auto within = [size](std::uint64_t offset, std::uint64_t length) {
        return offset <= static_cast<std::uint64_t>(size) && length <= static_cast<std::uint64_t>(size) - offset;
    };
    const std::string cutShort = fmt::format("cut short at {} bytes", size);
    if (!within(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr))) ||
        !within(header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(ElfW(Shdr)))) {
        return cutShort;
    }
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (!readPart(file, segments[i], header.e_phoff + i * sizeof(ElfW(Phdr))) ||
            !within(segments[i].p_offset, segments[i].p_filesz)) {
            return cutShort;
        }
    }
    std::vector<ElfW(Shdr)> sections(header.e_shnum);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (!readPart(file, sections[i], header.e_shoff + i * sizeof(ElfW(Shdr))) ||
            (sections[i].sh_type != SHT_NOBITS && !within(sections[i].sh_offset, sections[i].sh_size))) {
            return cutShort;
        }
    }

    const std::string_view wanted = "trelvonOnDemandIdentity";
    const std::string notOurs = "not one of this program's shared objects";
    for (const ElfW(Shdr) & symbols : sections) {
        if (symbols.sh_type != SHT_DYNSYM || symbols.sh_link >= sections.size()) {
            continue;
        }
        const ElfW(Shdr)& names = sections[symbols.sh_link];
        for (std::uint64_t at = 0; at + sizeof(ElfW(Sym)) <= symbols.sh_size; at += sizeof(ElfW(Sym))) {
            ElfW(Sym) symbol{};
            char name[64]{};
            if (!readPart(file, symbol, symbols.sh_offset + at) || symbol.st_name >= names.sh_size ||
                pread(file, name, std::min<std::uint64_t>(sizeof name - 1, names.sh_size - symbol.st_name),
                      static_cast<off_t>(names.sh_offset + symbol.st_name)) < 0 ||
                std::string_view(name) != wanted) {
                continue;
            }
            // The text comes first, as in the objects of builds that said only the kind and the version.
            if (symbol.st_size < sizeof(OnDemandIdentity::text) || symbol.st_shndx == SHN_UNDEF) {
                return notOurs;
            }
            for (const ElfW(Phdr) & segment : segments) {
                if (segment.p_type == PT_LOAD && symbol.st_value >= segment.p_vaddr &&
                    symbol.st_value - segment.p_vaddr + sizeof(OnDemandIdentity::text) <= segment.p_filesz) {
                    char text[sizeof(OnDemandIdentity::text)]{};
                    if (!readPart(file, text, segment.p_offset + (symbol.st_value - segment.p_vaddr))) {
                        return cutShort;
                    }
                    const std::string_view said(text, strnlen(text, sizeof text));
                    const std::string expected = identityOf(kind);
                    if (said != expected) {
                        return fmt::format("it is {}, not {}", said, expected);
                    }
                    return std::nullopt;
                }
            }
            return notOurs;
        }
    }
    return notOurs;
}

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The path of the descriptor in this process's own /proc, where that names the file that was checked. The number is
// /proc/self's, which in a /proc of another PID namespace is not getpid(), and stays in the path, so that a
// sanitizer's symbolizer, another process, finds the file. Without /proc, or with a folder of another kind in its
// place, there is none.
std::optional<std::string> ownDescriptorPath(int file, const struct stat& checked) {
    struct statfs system{};
    char self[32]{};
    const ssize_t length = readlink("/proc/self", self, sizeof self - 1);
    if (statfs("/proc", &system) != 0 || system.f_type != PROC_SUPER_MAGIC || length <= 0) {
        return std::nullopt;
    }
    std::string path = fmt::format("/proc/{}/fd/{}", std::string_view(self, static_cast<std::size_t>(length)), file);
    struct stat named{};
    if (stat(path.c_str(), &named) != 0 || !sameFile(named, checked)) {
        return std::nullopt;
    }
    return path;
}

std::mutex loadingMutex;
std::map<std::string, const void*, std::less<>> loaded;

}  // namespace

const OnDemandFolder& onDemandFolder() {
    static const OnDemandFolder folder = [] {
        if (std::optional<std::string> tree = programRunPath()) {
            return OnDemandFolder{*tree, false};
        }
        return OnDemandFolder{TRELVON_INSTALLED_ON_DEMAND, true};
    }();
    return folder;
}

const void* loadOnDemandFrom(const OnDemandFolder& folder, std::string_view kind) {
    const std::string name = fmt::format("{}.so", kind);
    const std::string path = fmt::format("{}/{}", folder.path, name);
    const Descriptor at = folder.installed ? openInstalledFolder(folder.path, path)
                                           : Descriptor(open(folder.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!at) {
        refuse(path, std::strerror(errno));
    }
    // Not blocking, so that a FIFO in its place is refused and not waited on.
    Descriptor file(openat(at.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file) {
        refuse(path, errno == ELOOP ? "a link" : std::strerror(errno));
    }
    const struct stat status = statusOf(file.get(), path);
    if (!S_ISREG(status.st_mode)) {
        refuse(path, "not a regular file");
    }
    if (folder.installed && !onlyRootChanges(status)) {
        refuse(path, "it can be changed by an account other than root");
    }
    if (const auto found = fault(file.get(), status.st_size, kind)) {
        refuse(path, *found);
    }
    // The file that was checked is the file that is loaded: through its descriptor, which stays open as long as the
    // object stays loaded; or, where the process has no /proc of its own, by its path in the installed folder, which
    // only root can change. An upgrade may still replace the file there between the check and the load: what the
    // loader then maps must be of this build (TRELVON_ON_DEMAND_IDENTITY) and is checked again before it is used.
    const std::optional<std::string> descriptorPath = ownDescriptorPath(file.get(), status);
    if (!descriptorPath) {
        if (!folder.installed) {
            refuse(path, "this process has no /proc of its own, without which only an installed object is loaded");
        }
        struct stat named{};
        if (fstatat(at.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(named, status)) {
            refuse(path, "it was replaced while it was checked");
        }
    }
    const std::string& loaderPath = descriptorPath ? *descriptorPath : path;
    // Every symbol now, so that one that does not fit this program fails here and not in the middle of a command.
    void* object = dlopen(loaderPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (object == nullptr) {
        const char* reason = dlerror();
        std::string said = reason != nullptr ? reason : "the loader refuses it";
        // The loader names the file by the path that it was given.
        if (said.starts_with(loaderPath + ": ")) {
            said.erase(0, loaderPath.size() + 2);
        }
        refuse(path, said);
    }
    const auto* identity = static_cast<const OnDemandIdentity*>(dlsym(object, "trelvonOnDemandIdentity"));
    if (identity == nullptr ||
        std::string_view(identity->text, strnlen(identity->text, sizeof identity->text)) != identityOf(kind)) {
        refuse(path, "it was replaced while it was loaded");
    }
    const void* entryPoints = dlsym(object, "trelvonEntryPoints");
    if (entryPoints == nullptr) {
        refuse(path, "no entry points");
    }
    if (descriptorPath) {
        file.release();
    }
    return entryPoints;
}

std::vector<std::string> loadPlatformOnDemand() {
    std::vector<std::string> refusals;
    for (const std::string_view kind : {"http", "mysql", "ssh"}) {
        try {
            onDemandEntryPoints(kind);
        } catch (const std::runtime_error& refusal) {
            refusals.emplace_back(refusal.what());
        }
    }
    return refusals;
}

const void* onDemandEntryPoints(std::string_view kind) {
    const std::lock_guard lock(loadingMutex);
    if (const auto found = loaded.find(kind); found != loaded.end()) {
        return found->second;
    }
    const void* entryPoints = loadOnDemandFrom(onDemandFolder(), kind);
    loaded.emplace(kind, entryPoints);
    return entryPoints;
}

}  // namespace trelvon
