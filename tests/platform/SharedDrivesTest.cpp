/*
 * Tests the shared-drive list, which gives drive letters to folders holding a named shared
 * subfolder. Candidates are network mounts from the private mount table and folders declared in
 * RENDO_SHARED_DRIVES, while the local mount joins only once assigned. Letters are handed out from
 * Z downward and saved in the settings file named by RENDO_SHARED_DRIVE_LETTERS, so a folder keeps
 * its letter as other drives come and go. assignSharedDrive stores a chosen letter. The tests also
 * cover the letter helpers, driveOfLocation and isInsideFolder, which judges containment after
 * resolving links and "..".
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/IniFile.h"
#include "platform/SharedDrives.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace rendo::platform {
namespace {

namespace fs = std::filesystem;

const char* const kShareDir = "rididodorir";

// Network mounts of a private mount table, declared folders and the letters
// file, all below one temporary folder.
class SharedDrivesTest : public ::testing::Test {
protected:
    SharedDrivesTest()
    {
        // plain is a network mount without the subfolder and local is an ext4 mount with it.
        // assigned is an unmounted folder with it, and declared gains it later.
        for (const char* name : {"nas/rididodorir", "nfs/rididodorir", "plain", "declared",
                                 "assigned/rididodorir", "local/rididodorir"}) {
            fs::create_directories(m_root / name);
        }
        const std::string r = m_root.path().string();
        m_environment.set(
            "RENDO_MOUNTINFO",
            m_root.write("mountinfo",
                         "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                         "40 22 0:35 / " +
                             r + "/nas rw - cifs //srv/kaikei rw\n" + "41 22 0:36 / " + r +
                             "/nfs rw - nfs4 srv:/export rw\n" + "42 22 0:37 / " + r +
                             "/plain rw - cifs //srv/plain rw\n" + "43 22 0:38 / " + r +
                             "/local rw - ext4 /dev/sdb1 rw\n"));
        m_environment.set("RENDO_SHARED_DRIVES", r + "/declared");
        m_environment.set("RENDO_SHARED_DRIVE_LETTERS", letters());
    }

    // The settings folder does not exist at first, yet the file is readable after a listing.
    std::string letters() const { return m_root / "settings/SharedDrives.ini"; }
    std::string path(const std::string& name) const { return m_root / name; }

    static std::vector<std::string> lettersAndFolders(const std::vector<SharedDrive>& drives)
    {
        std::vector<std::string> result;
        for (const SharedDrive& drive : drives) {
            result.push_back(drive.letter + "=" + drive.folder);
        }
        return result;
    }

    test::TemporaryFolder m_root;
    test::ScopedEnvironment m_environment;
};

// Only network drives holding the shared folder are listed; each keeps the
// letter it got first, also after another drive came and went.
TEST_F(SharedDrivesTest, LettersStayWithTheirFolders)
{
    std::string error;
    const auto first = listSharedDrives(kShareDir, &error);
    EXPECT_TRUE(error.empty()) << error;
    // In mount-table order nas takes Z and nfs takes Y; the result is sorted by letter.
    EXPECT_EQ(lettersAndFolders(first),
              (std::vector<std::string>{"Y=" + path("nfs"), "Z=" + path("nas")}));
    EXPECT_EQ(first[1].source, "//srv/kaikei");
    // The entry text shows letter, source and folder.
    EXPECT_EQ(driveEntryText(first[1]), "Z: //srv/kaikei (" + path("nas") + ")");

    // The declared folder gets the shared folder: a new letter; the nfs
    // mount goes away and comes back with its letter.
    fs::create_directories(path("declared/rididodorir"));
    fs::rename(path("nfs/rididodorir"), path("nfs/elsewhere"));
    // nfs no longer holds the subfolder and is left out, but its Y stays reserved, so the declared
    // folder gets X.
    const auto second = listSharedDrives(kShareDir);
    EXPECT_EQ(lettersAndFolders(second),
              (std::vector<std::string>{"X=" + path("declared"), "Z=" + path("nas")}));
    fs::rename(path("nfs/elsewhere"), path("nfs/rididodorir"));
    const auto third = listSharedDrives(kShareDir);
    // nfs returns with its saved letter Y.
    EXPECT_EQ(lettersAndFolders(third),
              (std::vector<std::string>{"X=" + path("declared"), "Y=" + path("nfs"),
                                        "Z=" + path("nas")}));

    // The file is the user's settings file in the Windows form.
    const IniFile file(letters());
    EXPECT_EQ(file.readString("LETTERS", "Z"), path("nas"));
    EXPECT_EQ(file.readString("LETTERS", "X"), path("declared"));
    EXPECT_NE(file.toBytes().find("\r\n"), std::string::npos);
    // With D to W free and X, Y and Z taken, the first free letter listed is W.
    EXPECT_EQ(freeDriveLetters(third).front(), "W");
}

TEST_F(SharedDrivesTest, AssigningMakesAFolderASharedDrive)
{
    struct Case {
        const char* name;
        std::string folder;
        std::string letter;
        AssignResult expected;
    };
    const std::vector<Case> cases = {
        {"no shared folder in it", path("plain"), "Q", AssignResult::NoShareFolder},
        {"missing folder", path("missing"), "Q", AssignResult::BadFolder},
        {"letter outside D-Z", path("assigned"), "C", AssignResult::BadLetter},
        {"two letters", path("assigned"), "QR", AssignResult::BadLetter},
        {"a local folder", path("assigned"), "Q", AssignResult::Assigned},
        // The nas mount had Z; assigning Z to another folder takes it over.
        {"letter of another folder", path("local"), "Z", AssignResult::Assigned},
    };
    // A first listing saves Z for nas before the assignments run.
    listSharedDrives(kShareDir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(assignSharedDrive(c.folder, c.letter, kShareDir), c.expected);
    }
    const auto drives = listSharedDrives(kShareDir);
    // Z now belongs to local, so nas gets the next free letter X while nfs keeps Y. The assigned
    // folder appears even though it is no mount.
    EXPECT_EQ(lettersAndFolders(drives),
              (std::vector<std::string>{"Q=" + path("assigned"), "X=" + path("nas"),
                                        "Y=" + path("nfs"), "Z=" + path("local")}));
    // An assigned folder has no source, so its entry text omits it.
    EXPECT_TRUE(drives[0].assigned);
    EXPECT_EQ(driveEntryText(drives[0]), "Q: (" + path("assigned") + ")");
    // The location must be a drive folder's shared subfolder, with or without a trailing
    // delimiter. The result is that drive's index, here 3 for local; the drive folder itself and
    // an empty path match none.
    EXPECT_EQ(driveOfLocation(drives, path("local/rididodorir"), kShareDir), 3u);
    EXPECT_EQ(driveOfLocation(drives, path("local/rididodorir/"), kShareDir), 3u);
    EXPECT_FALSE(driveOfLocation(drives, path("local"), kShareDir).has_value());
    EXPECT_FALSE(driveOfLocation(drives, "", kShareDir).has_value());
}

// A settings file that cannot be written: the drives are listed all the
// same, the failure said, and an assignment changes nothing.
TEST_F(SharedDrivesTest, UnwritableSettingsFile)
{
    // A folder standing where the settings file should be makes saving fail.
    fs::create_directories(path("settings/SharedDrives.ini"));
    std::string error;
    const auto drives = listSharedDrives(kShareDir, &error);
    // Listing still finds nas and nfs and reports the failure; the failed assignment below leaves
    // the count at 2.
    EXPECT_EQ(drives.size(), 2u);
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_EQ(assignSharedDrive(path("assigned"), "Q", kShareDir, &error), AssignResult::NotSaved);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(listSharedDrives(kShareDir).size(), 2u);
}

TEST(DriveLetterTest, NextFreeLetterFromZDownwards)
{
    // Letters run from Z down to D. With all of them taken the result is empty, and removing Z
    // frees it again.
    EXPECT_EQ(nextFreeDriveLetter({}), "Z");
    EXPECT_EQ(nextFreeDriveLetter({"Z", "X"}), "Y");
    std::vector<std::string> all;
    for (char c = 'D'; c <= 'Z'; ++c) {
        all.emplace_back(1, c);
    }
    EXPECT_EQ(nextFreeDriveLetter(all), "");
    all.pop_back();
    EXPECT_EQ(nextFreeDriveLetter(all), "Z");
}

TEST(InsideFolderTest, ResolvesLinksAndParentSteps)
{
    test::TemporaryFolder root;
    fs::create_directories(root.path() / "share/sv0001");
    fs::create_directories(root.path() / "outside");
    fs::create_directory_symlink(root.path() / "outside", root.path() / "share/link");
    // share/link leads outside share while inner leads into it, so only the resolved target
    // counts.
    fs::create_directory_symlink(root.path() / "share/sv0001", root.path() / "inner");
    const std::string share = root / "share";
    struct Case {
        std::string path;
        bool inside;
    };
    // The folder itself is not inside it, and "sharefoo" fails on whole components.
    const std::vector<Case> cases = {
        {share + "/sv0001", true},
        {share + "/sv0002", true},  // not there yet: taken as written
        {share + "/sv0001/../sv0003", true},
        {share, false},
        {share + "/", false},
        {share + "/..", false},
        {share + "/../outside", false},
        {share + "/link", false},
        {share + "/link/x", false},
        {root / "inner", true},
        {root / "sharefoo", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isInsideFolder(c.path, share), c.inside) << c.path;
    }
    // An empty folder contains nothing.
    EXPECT_FALSE(isInsideFolder(share + "/sv0001", ""));
}

}  // namespace
}  // namespace rendo::platform
