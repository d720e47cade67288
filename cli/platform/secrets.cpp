#include "platform/secrets.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace trelvon {
namespace {

constexpr std::size_t longestShortSecret = 3;

thread_local const HiddenInLogs* innermostScope = nullptr;

struct Occurrence {
    std::size_t begin;
    std::size_t end;
};

bool isLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// A client can send a line of very many secret words, so the text is read once for all of them (Aho-Corasick).
class HiddenInLogs::Finder {
public:
    explicit Finder(std::vector<std::string> secrets) {
        for (std::string& secret : secrets) {
            if (secret.size() > longestShortSecret) {
                addToTree(secret);
            } else if (!secret.empty()) {
                shortSecrets_.insert(std::move(secret));
            }
        }
        linkFallbacks();
    }

    void findIn(std::string_view text, std::vector<Occurrence>& found) const {
        Index node = root;
        for (std::size_t end = 1; end <= text.size(); ++end) {
            node = advance(node, text[end - 1]);
            const std::size_t size = nodes_[node].secretSize;
            if (const std::size_t hidden = size > 0 ? size : shortSecretBefore(text, end)) {
                found.push_back({end - hidden, end});
            }
        }
    }

private:
    using Index = std::uint32_t;
    static constexpr Index root = 0;  // nobody's child, so also "no such child"

    // The beginning of a secret, spelt by the bytes from the root to here.
    struct Node {
        char byte = 0;
        Index firstChild = root;
        Index nextSibling = root;
        Index fallback = root;         // the longest end of this beginning that begins a secret too
        std::uint32_t secretSize = 0;  // of the longest secret that ends here
    };

    Index childOf(Index parent, char byte) const {
        Index child = nodes_[parent].firstChild;
        while (child != root && nodes_[child].byte != byte) {
            child = nodes_[child].nextSibling;
        }
        return child;
    }

    Index advance(Index node, char byte) const {
        for (;; node = nodes_[node].fallback) {
            if (const Index child = childOf(node, byte); child != root || node == root) {
                return child;
            }
        }
    }

    void addToTree(std::string_view secret) {
        Index node = root;
        for (const char byte : secret) {
            Index child = childOf(node, byte);
            if (child == root) {
                child = nodes_.size();
                nodes_.push_back({.byte = byte, .nextSibling = nodes_[node].firstChild});
                nodes_[node].firstChild = child;
            }
            node = child;
        }
        nodes_[node].secretSize = secret.size();
    }

    // Breadth first, since a node's fallback is nearer to the root than the node.
    void linkFallbacks() {
        std::vector<Index> queue{root};
        for (std::size_t next = 0; next < queue.size(); ++next) {
            const Index parent = queue[next];
            for (Index child = nodes_[parent].firstChild; child != root; child = nodes_[child].nextSibling) {
                Node& node = nodes_[child];
                node.fallback = parent == root ? root : advance(nodes_[parent].fallback, node.byte);
                node.secretSize = std::max(node.secretSize, nodes_[node.fallback].secretSize);
                queue.push_back(child);
            }
        }
    }

    // The size of the longest short secret that stands alone and ends at `end`; 0 when there is none.
    std::size_t shortSecretBefore(std::string_view text, std::size_t end) const {
        if (end < text.size() && isLetterOrDigit(text[end])) {
            return 0;
        }
        for (std::size_t size = std::min(end, longestShortSecret); size > 0; --size) {
            const std::size_t begin = end - size;
            if ((begin == 0 || !isLetterOrDigit(text[begin - 1])) && shortSecrets_.contains(text.substr(begin, size))) {
                return size;
            }
        }
        return 0;
    }

    std::vector<Node> nodes_{Node{}};
    std::set<std::string, std::less<>> shortSecrets_;
};

HiddenInLogs::HiddenInLogs(std::vector<std::string> secrets)
    : finder_(secrets.empty() ? nullptr : std::make_unique<Finder>(std::move(secrets))), outer_(innermostScope) {
    innermostScope = this;
}

HiddenInLogs::~HiddenInLogs() {
    innermostScope = outer_;
}

std::string hideSecrets(std::string_view text) {
    std::vector<Occurrence> found;
    for (const HiddenInLogs* scope = innermostScope; scope != nullptr; scope = scope->outer_) {
        if (scope->finder_) {
            scope->finder_->findIn(text, found);
        }
    }
    std::ranges::sort(found, {}, &Occurrence::begin);

    std::string hidden;
    std::size_t done = 0;
    for (const auto [begin, end] : found) {
        if (begin >= done) {
            hidden.append(text.substr(done, begin - done)).append("****");
        }
        done = std::max(done, end);
    }
    return hidden.append(text.substr(done));
}

}  // namespace trelvon
