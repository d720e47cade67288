#include <algorithm>

#include "core/kit.h"
#include "directory/modules.h"
#include "directory/ruled_table.h"

namespace trelvon {
namespace {

constexpr char updateUsage[] =
    "error-channelmatrix command use: channelmatrix update 'from-number' 'to-number'"
    " 'channel-1' 'channel-2' 'channel-3' 'channel-4' 'channel-5'\n"
    "or channelmatrix update 'from-number' 'to-number' channel-1 'value'\n"
    "or channelmatrix update 'from-number' 'to-number' channel-2 'value'\n"
    "or channelmatrix update 'from-number' 'to-number' channel-3 'value'\n"
    "or channelmatrix update 'from-number' 'to-number' channel-4 'value'\n"
    "or channelmatrix update 'from-number' 'to-number' channel-5 'value'\n";

constexpr char unknownChannelUsage[] =
    "error command use: channelmatrix update 'from-number' 'to-number' 'channel-1' 'value'\n"
    "or channelmatrix update 'from-number' 'to-number' 'channel-2' 'value'\n"
    "or channelmatrix update 'from-number' 'to-number' 'channel-3' 'value'\n"
    "or channelmatrix update 'from-number' 'to-number' 'channel-4' 'value'\n"
    "or channelmatrix update 'from-number' 'to-number' 'channel-5' 'value'\n";

constexpr char deleteUsage[] =
    "error-channelmatrix command use: channelmatrix delete 'from-number' 'to-number'\n"
    "or channelmatrix delete all\n"
    "from-number and to-number should be numeric";

constexpr char notAllNumeric[] = "values for all the desired fields should be numeric";

constexpr Option options[] = {
    {"channel-1", "c1"}, {"channel-2", "c2"}, {"channel-3", "c3"}, {"channel-4", "c4"}, {"channel-5", "c5"},
};

RuledTable display() {
    constexpr std::string_view columns = "%7s|%14s|%14s|%10s|%10s|%10s|%10s|%10s";
    return {.subject = "Channel Matrix",
            .titles = aligned(columns, "S.No", "From Number", "To Number", "Channel-1", "Channel-2", "Channel-3",
                              "Channel-4", "Channel-5"),
            .entry = columns};
}

// Words 2 to the given one.
bool areNumericUpTo(const Words& words, std::size_t last) {
    return last < words.size() && std::all_of(words.begin() + 2, words.begin() + last + 1, isNumeric);
}

std::string pairIn(const Words& words) {
    return fmt::format("from-number: {} and to-number: {}", words[2], words[3]);
}

std::string noSuchPair(std::string_view action, const Words& words) {
    return fmt::format("Issue at {} channel matrix check wether {} exists or not", action, pairIn(words));
}

bool removePair(Sql& db, const Words& words) {
    return db.execute("DELETE FROM pbx.m_channelmatrix WHERE fromnumber = $1 AND tonumber = $2", words[2], words[3]) >
           0;
}

// Under the pair's lock, taken before the transaction and keyed by the numbers that the columns read (007 and 7 are
// one), so that two creates of one pair end as one after the other, with one row.
std::string channelMatrixCreate(Sql& db, const Words& words) {
    const CheckLock pair(db, "pbx.m_channelmatrix.fromnumber,tonumber",
                         fmt::format("{}\n{}", toLong(words[2]), toLong(words[3])));
    Transaction replacement(db);
    removePair(db, words);
    if (db.execute("INSERT INTO pbx.m_channelmatrix (fromnumber, tonumber, c1, c2, c3, c4, c5)"
                   " VALUES ($1, $2, $3, $4, $5, $6, $7)",
                   words[2], words[3], words[4], words[5], words[6], words[7], words[8]) == 0) {
        return "Issue at createing channel matrix";
    }
    replacement.commit();
    return fmt::format("Channel matrix with {} created successfully", pairIn(words));
}

std::string channelMatrixRead(Sql& db, std::string_view number) {
    constexpr SqlText all =
        "SELECT fromnumber, tonumber, coalesce(c1, 0), coalesce(c2, 0), coalesce(c3, 0), coalesce(c4, 0),"
        " coalesce(c5, 0) FROM pbx.m_channelmatrix";
    const Rows rows = isAll(number)
                          ? db.query(all)
                          : db.query(SqlText::compose("{} WHERE fromnumber = $1 OR tonumber = $1", {all}), number);
    return display().of(rows, number);
}

std::string channelMatrixUpdate(Sql& db, const Words& words) {
    if (!areNumericUpTo(words, 8)) {
        return notAllNumeric;
    }
    if (db.execute("UPDATE pbx.m_channelmatrix SET c1 = $3, c2 = $4, c3 = $5, c4 = $6, c5 = $7"
                   " WHERE fromnumber = $1 AND tonumber = $2",
                   words[2], words[3], words[4], words[5], words[6], words[7], words[8]) == 0) {
        return noSuchPair("updating", words);
    }
    return fmt::format("Channel matrix having {} updated", pairIn(words));
}

std::string channelMatrixChannelsUpdate(Sql& db, const Words& words) {
    const std::string& value = words[5];
    if (!areNumericUpTo(words, 3) || !isNumeric(value)) {
        return "from-number , to-number and channel values should be numeric";
    }
    const Option* option = findWord(options, words[4]);
    if (!option) {
        return unknownChannelUsage;
    }
    const auto statement = SqlText::compose(
        "UPDATE pbx.m_channelmatrix SET {} = $3 WHERE fromnumber = $1 AND tonumber = $2", {option->column});
    if (db.execute(statement, words[2], words[3], value) == 0) {
        return noSuchPair("update", words);
    }
    return fmt::format("Channel matrix {}: {} update successfully", words[4], value);
}

std::string channelMatrixDelete(Sql& db, const Words& words) {
    if (!removePair(db, words)) {
        return noSuchPair("deleting", words);
    }
    return fmt::format("Channel matrix with {} deleted successfully", pairIn(words));
}

std::string channelMatrixDeleteAll(Sql& db) {
    db.execute("TRUNCATE pbx.m_channelmatrix");
    return "All Channel matrix deleted successfully";
}

}  // namespace

std::string ChannelMatrix::create(const Words& words) {
    if (words.size() < 9) {
        return "error-channelmatrix command use: channelmatrix create 'from-number' 'to-number'"
               " 'channel-1' 'channel-2' 'channel-3' 'channel-4' 'channel-5'\n";
    }
    if (!areNumericUpTo(words, 8)) {
        return notAllNumeric;
    }
    return change({.log = "Exception at channelMatrixCreate Error: "},
                  [&](Sql& db) { return channelMatrixCreate(db, words); });
}

std::string ChannelMatrix::read(const Words& words) {
    if (words.size() < 3) {
        return "error-channelmatrix command use: channelmatrix read 'all/(from-number or to-number)'";
    }
    if (!isAll(words[2]) && !isNumeric(words[2])) {
        return "error-channelmatrix: from-number or to-number should be numeric only";
    }
    return show({.log = "Exception at channelMatrixRead Error: ", .reply = display().heading()},
                [&](Sql& db) { return channelMatrixRead(db, words[2]); });
}

std::string ChannelMatrix::update(const Words& words) {
    if (words.size() == 9) {
        return change({.log = "Exception at channelMatrixUpdate Error: "},
                      [&](Sql& db) { return channelMatrixUpdate(db, words); });
    }
    if (words.size() == 6) {
        return change({.log = "Exception at channelMatrixChannelsUpdate Error: "},
                      [&](Sql& db) { return channelMatrixChannelsUpdate(db, words); });
    }
    return updateUsage;
}

std::string ChannelMatrix::delete_(const Words& words) {
    if (words.size() == 4 && areNumericUpTo(words, 3)) {
        return change({.log = "Exception at channelMatrixDelete Error: "},
                      [&](Sql& db) { return channelMatrixDelete(db, words); });
    }
    if (words.size() == 3 && isAll(words[2])) {
        return change({.log = "Exception at channelMatrixDeleteAll Error: "}, channelMatrixDeleteAll);
    }
    return deleteUsage;
}

}  // namespace trelvon
