#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace trelvon {

// A command line and its words: word 0 is the object word, word 1 the verb, and the operands start at word 2.
class Words {
public:
    // At every single blank: two blanks in a row enclose an empty word.
    static Words splitAtBlanks(std::string_view line);
    // At double quotes, so that operands may hold blanks. Piece 0 is all that stands before the first quote.
    static Words splitAtQuotes(std::string_view line);

    const std::string& line() const { return line_; }
    bool isSplitAtQuotes() const { return splitAtQuotes_; }

    std::size_t size() const { return words_.size(); }
    auto begin() const { return words_.begin(); }
    auto end() const { return words_.end(); }

    // Throws std::out_of_range for a word that is not there.
    const std::string& operator[](std::size_t index) const;
    // A word that is not there reads as the empty text.
    std::string_view orEmpty(std::size_t index) const;

    // Both disregard case, and are false for a word that is not there.
    bool is(std::size_t index, std::string_view word) const;
    bool isOneOf(std::size_t index, std::initializer_list<std::string_view> choices) const;

    // The words from `first` to the last, with a blank between them.
    std::string restAsTyped(std::size_t first) const;
    // The same, with a blank behind the last as well.
    std::string restWithBlank(std::size_t first) const;
    // The same, trimmed.
    std::string rest(std::size_t first) const;

private:
    Words(std::string_view line, std::vector<std::string> words, bool splitAtQuotes);

    std::string line_;
    std::vector<std::string> words_;
    bool splitAtQuotes_;
};

}  // namespace trelvon
