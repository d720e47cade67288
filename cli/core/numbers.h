#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace trelvon {

inline constexpr std::string_view rangeTooWideReply =
    "command could not be process for range beyond 1000\nkindly check command first";

// The verb frame answers this with rangeTooWideReply.
class RangeTooWide : public std::length_error {
public:
    RangeTooWide() : length_error("the number range is too wide") {}
};

struct RangeRules {
    // How far the bounds may lie apart.
    std::uint64_t widest = 1000;
    // Whether bounds beyond 32 bits are walked.
    bool largeBounds = false;
};

// For a range in a later word than word 2, such as a list of members.
inline constexpr std::uint64_t widestLaterRange = 100'000;

// An operand that names one number, taken as typed, or as "a-b" every number from a to b, in plain decimal.
// Pieces after the second do not count, nor do dashes at the end.
class Numbers {
public:
    explicit Numbers(std::string_view operand, RangeRules rules = {});

    bool isRange() const { return pieces_.size() > 1; }
    // The operand cut at its dashes; there is always a first piece.
    const std::vector<std::string>& pieces() const { return pieces_; }

    // A range with a bound that is no whole number.
    bool isMalformed() const { return isRange() && !(first_ && last_); }
    // A range whose bounds both fit 32 bits.
    bool hasSmallBounds() const;
    bool isTooWide() const;

    // Why list() would throw, as a reply: rangeTooWideReply, or the module's own text for a bad bound.
    std::optional<std::string> refusal(std::string_view badBoundReply) const;

    // In ascending order; none when the first bound lies above the second.
    // Throws std::invalid_argument for a bad bound, and RangeTooWide.
    std::vector<std::string> list() const;
    // The worker's replies for all of them, joined.
    std::string each(const std::function<std::string(const std::string& number)>& worker) const;

private:
    bool hasBadBound() const;

    std::string operand_;
    RangeRules rules_;
    std::vector<std::string> pieces_;
    std::optional<std::int64_t> first_;
    std::optional<std::int64_t> last_;
};

}  // namespace trelvon
