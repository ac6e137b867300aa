/*
 * Tests lookups of user and system folders. A RENDO_ override is used first, then the XDG
 * variables and, for documents and desktop, the user-dirs.dirs file. A default below HOME or a
 * fixed system path comes last, and every result loses its trailing delimiter.
 * GetSpecialFolderByName matches names regardless of case and gives the executable folder for
 * unknown names. GetTempFolder accepts TEMP only when it names an existing folder.
 */
#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "platform/SpecialFolders.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace rendo::platform {
namespace {

// Every variable the folders read starts unset, with HOME in a private folder.
class SpecialFoldersTest : public ::testing::Test {
protected:
    SpecialFoldersTest()
    {
        for (const char* name : {"RENDO_DOCUMENTS_DIR", "RENDO_DESKTOP_DIR", "RENDO_COMMON_APPDATA",
                                 "RENDO_USER_APPDATA", "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR",
                                 "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TEMP"}) {
            m_env.unset(name);
        }
        // A fresh HOME makes the defaults predictable and keeps the machine's own user-dirs.dirs
        // out of the tests.
        m_env.set("HOME", m_home.path());
    }

    void writeUserDirs(const std::string& content)
    {
        m_home.write(".config/user-dirs.dirs", content);
    }

    test::ScopedEnvironment m_env;
    test::TemporaryFolder m_home;
};

TEST_F(SpecialFoldersTest, DefaultsBelowHome)
{
    EXPECT_EQ(GetDocumentsFolder(), m_home / "Documents");
    EXPECT_EQ(GetSpecialFolderByName("mydocument"), m_home / "Documents");
    EXPECT_EQ(GetSpecialFolderByName("desktop"), m_home / "Desktop");
    EXPECT_EQ(GetAppDataFolder(false), m_home / ".local/share");
    // The shared data folder defaults to a fixed system path, not to one below HOME.
    EXPECT_EQ(GetAppDataFolder(true), "/var/lib/rendo");
}

TEST_F(SpecialFoldersTest, OverridesComeFirstAndLoseTrailingDelimiter)
{
    writeUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    m_env.set("XDG_DOCUMENTS_DIR", "/xdg/documents");
    m_env.set("RENDO_DOCUMENTS_DIR", "/override/documents/");
    m_env.set("XDG_DESKTOP_DIR", "/xdg/desktop/");
    m_env.set("RENDO_COMMON_APPDATA", "/srv/rendo/");
    m_env.set("XDG_DATA_HOME", "/xdg/data");
    // RENDO_ overrides beat both the XDG variable and the file, and trailing delimiters are
    // dropped.
    EXPECT_EQ(GetDocumentsFolder(), "/override/documents");
    EXPECT_EQ(GetSpecialFolderByName("Desktop"), "/xdg/desktop");
    EXPECT_EQ(GetAppDataFolder(true), "/srv/rendo");
    EXPECT_EQ(GetAppDataFolder(false), "/xdg/data");
    m_env.set("RENDO_USER_APPDATA", "/override/data");
    m_env.set("RENDO_DESKTOP_DIR", "/override/desktop");
    // Overrides set later take effect, so values are read on every call.
    EXPECT_EQ(GetAppDataFolder(false), "/override/data");
    EXPECT_EQ(GetSpecialFolderByName("DESKTOP"), "/override/desktop");
}

TEST_F(SpecialFoldersTest, RelativeDataHomeIsIgnored)
{
    m_env.set("XDG_DATA_HOME", "relative/data");
    // XDG_DATA_HOME must be absolute; a relative value falls back to the default.
    EXPECT_EQ(GetAppDataFolder(false), m_home / ".local/share");
}

TEST_F(SpecialFoldersTest, UserDirsFileNamesDocumentsAndDesktop)
{
    struct {
        const char* file;
        std::string documents;
        std::string desktop;
    } cases[] = {
        {"# written by xdg-user-dirs-update\n"
         "XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/ドキュメント\"\n",
         m_home / "ドキュメント", m_home / "デスクトップ"},
        {"XDG_DOCUMENTS_DIR=\"/srv/docs/\"\r\n  XDG_DESKTOP_DIR=\"${HOME}/My \\\"Desk\\\"\"\r\n",
         "/srv/docs", m_home / "My \"Desk\""},
        // Pointing a folder at home is how the file switches it off.
        {"XDG_DOCUMENTS_DIR=\"$HOME\"\nXDG_DESKTOP_DIR=\"$HOME/\"\n", m_home.path(), m_home.path()},
        // Relative, unquoted or unterminated values are not valid and fall back.
        {"XDG_DOCUMENTS_DIR=\"Docs\"\nXDG_DESKTOP_DIR=$HOME/Desk\n", m_home / "Documents",
         m_home / "Desktop"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\n#XDG_DESKTOP_DIR=\"$HOME/Desk\"\n", m_home / "Documents",
         m_home / "Desktop"},
        {"XDG_DOCUMENTS_DIRX=\"/x\"\nXDG_DOCUMENTS_DIR=\"$HOMEx/y\"\n", m_home / "Documents",
         m_home / "Desktop"},
        // As when the shell sources it, the last assignment wins.
        {"XDG_DOCUMENTS_DIR=\"/first\"\nXDG_DOCUMENTS_DIR=\"/second\"\n", "/second",
         m_home / "Desktop"},
        {"", m_home / "Documents", m_home / "Desktop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case overwrites the file, and the next lookup reads the new content.
        writeUserDirs(c.file);
        // Values must be quoted and either absolute or starting with $HOME or ${HOME}. Escaped
        // quotes are unescaped, CR LF endings and leading blanks are accepted, and commented lines
        // are skipped. Names must match whole words, so "XDG_DOCUMENTS_DIRX" and "$HOMEx" are
        // rejected.
        EXPECT_EQ(GetDocumentsFolder(), c.documents);
        EXPECT_EQ(GetSpecialFolderByName("desktop"), c.desktop);
    }
}

TEST_F(SpecialFoldersTest, UserDirsFileIsReadFromConfigHome)
{
    test::TemporaryFolder config;
    config.write("user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/FromConfigHome\"\n");
    writeUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/FromDotConfig\"\n");
    m_env.set("XDG_CONFIG_HOME", config.path());
    // The file under XDG_CONFIG_HOME wins over the one under ~/.config.
    EXPECT_EQ(GetDocumentsFolder(), m_home / "FromConfigHome");
}

TEST_F(SpecialFoldersTest, UnknownNameGivesExecutableFolder)
{
    // Unknown and empty names both give the executable folder.
    EXPECT_EQ(GetSpecialFolderByName("favorites"), platform::executableFolder());
    EXPECT_EQ(GetSpecialFolderByName(""), platform::executableFolder());
}

TEST_F(SpecialFoldersTest, TempFolderMustExist)
{
    // An unset TEMP gives the fallback, and a trailing delimiter is dropped. A missing folder or a
    // regular file is rejected, and an empty fallback is returned as it is.
    EXPECT_EQ(GetTempFolder("/fallback"), "/fallback");
    m_env.set("TEMP", m_home.path().string() + "/");
    EXPECT_EQ(GetTempFolder("/fallback"), m_home.path());
    m_env.set("TEMP", m_home / "missing");
    EXPECT_EQ(GetTempFolder("/fallback"), "/fallback");
    m_env.set("TEMP", m_home.write("file", "x"));
    EXPECT_EQ(GetTempFolder(""), "");
}

}  // namespace
}  // namespace rendo::platform
