#include "platform/on_demand.h"

#include "platform/descriptor.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <link.h>
#include <sys/stat.h>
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

namespace trelvon {
namespace {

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
// its end, and its dynamic symbol trelvonOnDemandIdentity says the kind and this program's version.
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
            if (symbol.st_size != sizeof(OnDemandIdentity) || symbol.st_shndx == SHN_UNDEF) {
                return notOurs;
            }
            for (const ElfW(Phdr) & segment : segments) {
                if (segment.p_type == PT_LOAD && symbol.st_value >= segment.p_vaddr &&
                    symbol.st_value - segment.p_vaddr + sizeof(OnDemandIdentity) <= segment.p_filesz) {
                    OnDemandIdentity identity("", "");
                    if (!readPart(file, identity, segment.p_offset + (symbol.st_value - segment.p_vaddr))) {
                        return cutShort;
                    }
                    const std::string_view said(identity.text, strnlen(identity.text, sizeof identity.text));
                    const std::string expected = fmt::format("{} {}", kind, TRELVON_VERSION);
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
    // The file that was checked is the file that is loaded. The descriptor stays open as long as the object stays
    // loaded, and the name holds the process's number, so that a sanitizer's symbolizer, another process, finds it.
    const std::string loaderPath = fmt::format("/proc/{}/fd/{}", getpid(), file.get());
    // Every symbol now, so that one that does not fit this program fails here and not in the middle of a command.
    void* object = dlopen(loaderPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (object == nullptr) {
        const char* reason = dlerror();
        std::string said = reason != nullptr ? reason : "the loader refuses it";
        // The loader names the file by the descriptor's path.
        if (said.starts_with(loaderPath + ": ")) {
            said.erase(0, loaderPath.size() + 2);
        }
        refuse(path, said);
    }
    const void* entryPoints = dlsym(object, "trelvonEntryPoints");
    if (entryPoints == nullptr) {
        refuse(path, "no entry points");
    }
    file.release();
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
