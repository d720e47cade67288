#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "core/failure.h"
#include "platform/database.h"

namespace trelvon {
namespace {

TEST(KindAndMessage, NamesOurOwnKindsAndNoTypeOfTheLanguagesLibrary) {
    EXPECT_EQ(kindAndMessage(SqlError("ERROR:  x")), "SqlError: ERROR:  x");
    EXPECT_EQ(kindAndMessage(ConnectionError("refused")), "ConnectionError: refused");
    EXPECT_EQ(kindAndMessage(std::runtime_error("the proxy subscriber of 3011 stays")),
              "Error: the proxy subscriber of 3011 stays");
    EXPECT_EQ(kindAndMessage(std::invalid_argument("stoi")), "Error: stoi");
    const std::filesystem::filesystem_error fileError("cannot", std::make_error_code(std::errc::permission_denied));
    EXPECT_EQ(kindAndMessage(fileError), std::string("Error: ") + fileError.what());
}

}  // namespace
}  // namespace trelvon
