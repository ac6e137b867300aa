#include <gtest/gtest.h>

#include "common/ApplicationSettings.h"
#include "common/ApplicationState.h"
#include "common/IniFile.h"

namespace rendo {
namespace {

TEST(ApplicationSettingsTest, DatabaseAccountOfAConnectionSection)
{
    const IniFile file = IniFile::fromBytes(
        "[LOCAL]\r\nHOSTNAME=\r\n[SERVER]\r\nUSER=keiri\r\nPASSWORD=Himitsu-42\r\n"
        "[EMPTY]\r\nUSER=\r\nPASSWORD=\r\n");
    // A section without the keys gets the installation's default account.
    EXPECT_EQ(readDbUser(file, settings::kLocalSection), "NORDEN");
    EXPECT_EQ(readDbPassword(file, settings::kLocalSection), "tormip");
    EXPECT_EQ(readDbUser(file, "MISSING"), "NORDEN");
    // The user is kept upper-case, the password lower-case.
    EXPECT_EQ(readDbUser(file, settings::kServerSection), "KEIRI");
    EXPECT_EQ(readDbPassword(file, settings::kServerSection), "himitsu-42");
    // A key written empty is the site's choice.
    EXPECT_EQ(readDbUser(file, "EMPTY"), "");
    EXPECT_EQ(readDbPassword(file, "EMPTY"), "");
}

TEST(ApplicationSettingsTest, StateStartsWithTheDefaultAccount)
{
    const TSystemDef state;
    EXPECT_EQ(state.DbUser, settings::kDefaultDbUser);
    EXPECT_EQ(state.DbPassword, settings::kDefaultDbPassword);
}

}  // namespace
}  // namespace rendo
