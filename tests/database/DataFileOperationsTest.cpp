/*
 * Tests for DataFileOperations and the protected-path guard (isProtectedFilePath, protectedDelete,
 * protectedRename, protectedCopy), using three fixtures. DataFileOperationsTest gives ops a
 * transaction over a never-attached attachment, so stand-alone work and the checks made before the
 * database can run without a server; any database use there shows a failure message.
 * DataFileOperationsErrorTest uses a scratch database without the file procedures to show how
 * server errors are reported. ServerFileOperationsTest runs against a test server with a file
 * plugin and skips itself when either is missing. Shown messages are captured by MessageRecorder
 * and compared by exact text. XDG_DATA_HOME points into the temporary folder, so recycle-bin
 * deletes land in folder/xdg/Trash.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "database/DataFileOperations.h"
#include "database/ProtectedFileOperations.h"
#include "firebird/Attachment.h"
#include "firebird/Transaction.h"
#include "support/DatabaseTestSupport.h"
#include "support/FileText.h"
#include "support/MessageRecorder.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

// compare(0, n, start) compares the first n characters of text with start, so the result is true
// only when text begins with start. For example, "abc" and "ab" give true, and an empty start
// gives true.
bool startsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

// The refusal texts are prefixes; the guard appends "<path> \r" to them.
constexpr const char* kDeleteRefused = "ルート・システムディレクトリは、削除できません。";
constexpr const char* kRenameRefused = "ルート・システムディレクトリは、変更できません。";

// Stand-alone operations, and the checks that come before the database. The
// system transaction belongs to an attachment that was never made, so any
// use of the database fails and is reported.
class DataFileOperationsTest : public ::testing::Test {
protected:
    // The variable is set in the constructor body, after all members exist, so every operation in
    // every test sees the temporary trash location.
    DataFileOperationsTest() { environment.set("XDG_DATA_HOME", folder / "xdg"); }

    test::TemporaryFolder folder;
    test::ScopedEnvironment environment;
    // Members are initialised in declaration order: transaction refers to detached and ops to
    // transaction, so moving these lines would bind to objects not yet built.
    fb::Attachment detached;
    fb::Transaction transaction{detached};
    DataFileOperations ops{transaction};
    test::MessageRecorder messages;
};

TEST_F(DataFileOperationsTest, ProtectedPaths)
{
    // An existing file in a deep folder must not be protected just because it exists.
    const auto existing = folder.write("a.txt", "x");
    struct {
        std::string path;
        bool isProtected;
    } cases[] = {
        {"", true},
        {"   ", true},
        {"\t \r\n", true},
        {"C:\\", true},
        {"c:", true},
        {"Z:/", true},
        {"C:\\data", false},
        {"CC:", false},
        {"1:", false},
        {"/", true},
        {"//", true},
        {"/usr", true},
        {"/etc/", true},
        {"/usr/../etc", true},
        {"/no-such-name-in-the-root", true},
        {folder.path(), false},
        {existing, false},
        {"/usr/share/doc/no-such-file", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.path + "\"");
        EXPECT_EQ(isProtectedFilePath(c.path), c.isProtected);
    }
}

TEST_F(DataFileOperationsTest, DeletingOrRenamingAProtectedPathIsRefusedWithItsMessage)
{
    const auto elsewhere = folder / "renamed";
    struct {
        std::string path;
        std::string shown;
    } cases[] = {
        {"C:\\", "<C:\\> \r"},
        {"c:", "<c:> \r"},
        {"/usr", "</usr> \r"},
        {"", "<> \r"},
        {"  ", "<  > \r"},
        // Shown by the comma rule, so a comma in the path breaks the line.
        {"/etc,old", "</etc\rold> \r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.path + "\"");
        const struct {
            const char* refusal;
            std::function<bool()> call;
        } calls[] = {
            {kDeleteRefused,
             [&] { return ops.DataRmDir(c.path, ServerModeKind::StandAlone, false); }},
            {kDeleteRefused,
             [&] { return ops.DataFileDelete(c.path, ServerModeKind::StandAlone, true); }},
            // Refusals are shown even where other failures are not.
            {kDeleteRefused, [&] { return protectedDelete(c.path, false, false); }},
            {kRenameRefused,
             [&] { return ops.DataFileMove(c.path, elsewhere, ServerModeKind::StandAlone); }},
            {kRenameRefused, [&] { return protectedRename(c.path, elsewhere, false); }},
        };
        for (const auto& call : calls) {
            messages.clear();
            EXPECT_FALSE(call.call());
            ASSERT_EQ(messages.shown().size(), 1u);
            EXPECT_EQ(messages.shown()[0].kind, MessageKind::Error);
            EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::Ok);
            EXPECT_EQ(messages.shown()[0].text, call.refusal + c.shown);
        }
    }
    // Nothing was deleted, renamed or sent to the trash by the refused calls, including the
    // recycle-bin delete.
    EXPECT_TRUE(fs::is_directory("/usr"));
    EXPECT_FALSE(fs::exists(elsewhere));
    EXPECT_FALSE(fs::exists(folder / "xdg/Trash"));
}

// A rename that would put a data file where the guard protects is refused
// as well, naming that target; the file stays where it was.
TEST_F(DataFileOperationsTest, RenamingOntoAProtectedPathIsRefusedWithItsMessage)
{
    const auto file = folder.write("a.fdb", "db");
    // The target is a root folder, a name under / that does not exist, and a drive root; each is
    // copied into a std::string.
    for (const std::string target : {"/usr", "/rendo-test-not-in-the-root", "C:\\"}) {
        SCOPED_TRACE(target);
        messages.clear();
        EXPECT_FALSE(ops.DataFileMove(file, target, ServerModeKind::StandAlone));
        ASSERT_EQ(messages.shown().size(), 1u);
        // The refusal names the target, not the source file.
        EXPECT_EQ(messages.shown()[0].text, kRenameRefused + ("<" + target + "> \r"));
    }
    EXPECT_EQ(test::fileText(file), "db");
    EXPECT_FALSE(fs::exists("/rendo-test-not-in-the-root"));
    EXPECT_FALSE(fs::exists("/usr/a.fdb"));
}

TEST_F(DataFileOperationsTest, CopyingFromOrToAProtectedPathIsRefusedWithItsMessage)
{
    const auto file = folder.write("a.txt", "x");
    struct {
        std::string source;
        std::string target;
    } cases[] = {
        {"C:\\", folder / "copy"},
        {file, "/usr"},
        {file, ""},
        {"/", folder / "copy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.target);
        messages.clear();
        EXPECT_FALSE(ops.DataFileCopy(c.source, c.target, ServerModeKind::StandAlone));
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].kind, MessageKind::Error);
        // Both paths are shown, joined by "->".
        EXPECT_EQ(messages.shown()[0].text, "指定ディレクトリ[" + c.source + "->" + c.target +
                                                "]の複写・移動はできません。 \r");
    }
    EXPECT_FALSE(fs::exists(folder / "copy"));
    EXPECT_FALSE(fs::exists("/usr/a.txt"));
}

TEST_F(DataFileOperationsTest, StandAloneOperationsWorkOnThisComputer)
{
    const auto file = folder.write("data/ndacc.fdb", "db");
    EXPECT_TRUE(ops.DataFileExists(file, ServerModeKind::StandAlone));
    // DataFileExists is false for a folder, DataDirExists is false for a file, and both are false
    // for an empty path.
    EXPECT_FALSE(ops.DataFileExists(folder / "data", ServerModeKind::StandAlone));
    EXPECT_FALSE(ops.DataFileExists(folder / "data/none.fdb", ServerModeKind::StandAlone));
    EXPECT_FALSE(ops.DataFileExists("", ServerModeKind::StandAlone));
    EXPECT_TRUE(ops.DataDirExists(folder / "data", ServerModeKind::StandAlone));
    EXPECT_FALSE(ops.DataDirExists(file, ServerModeKind::StandAlone));
    EXPECT_FALSE(ops.DataDirExists("", ServerModeKind::StandAlone));

    // Missing intermediate folders are created as well.
    ASSERT_TRUE(ops.DataMkDir(folder / "work/deep", ServerModeKind::StandAlone));
    EXPECT_TRUE(fs::is_directory(folder / "work/deep"));

    ASSERT_TRUE(ops.DataFileCopy(file, folder / "work/deep/copy.fdb", ServerModeKind::StandAlone));
    EXPECT_EQ(test::fileText(folder / "work/deep/copy.fdb"), "db");
    // Copying a folder into a folder puts it underneath the target, as work/data.
    ASSERT_TRUE(ops.DataFileCopy(folder / "data", folder / "work", ServerModeKind::StandAlone));
    EXPECT_EQ(test::fileText(folder / "work/data/ndacc.fdb"), "db");

    ASSERT_TRUE(ops.DataFileMove(folder / "work/deep/copy.fdb", folder / "moved.fdb",
                                 ServerModeKind::StandAlone));
    EXPECT_FALSE(fs::exists(folder / "work/deep/copy.fdb"));
    EXPECT_EQ(test::fileText(folder / "moved.fdb"), "db");

    ASSERT_TRUE(ops.DataFileDelete(folder / "moved.fdb", ServerModeKind::StandAlone, false));
    EXPECT_FALSE(fs::exists(folder / "moved.fdb"));
    // The folder removed here is not empty: it still holds deep and data.
    ASSERT_TRUE(ops.DataRmDir(folder / "work", ServerModeKind::StandAlone, false));
    EXPECT_FALSE(fs::exists(folder / "work"));
    // With the recycle-bin flag false, nothing reaches the trash.
    EXPECT_FALSE(fs::exists(folder / "xdg/Trash"));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DataFileOperationsTest, DeletingToTheRecycleBinFillsTheTrash)
{
    folder.write("data/ndacc.fdb", "db");
    const auto file = folder.write("old.fdb", "old");
    ASSERT_TRUE(ops.DataRmDir(folder / "data", ServerModeKind::StandAlone, true));
    ASSERT_TRUE(ops.DataFileDelete(file, ServerModeKind::StandAlone, true));
    EXPECT_FALSE(fs::exists(folder / "data"));
    EXPECT_FALSE(fs::exists(file));
    // The trash keeps the freedesktop layout: the contents go under files, and an
    // info/<name>.trashinfo holding a Path= line records the original location.
    EXPECT_EQ(test::fileText(folder / "xdg/Trash/files/data/ndacc.fdb"), "db");
    EXPECT_EQ(test::fileText(folder / "xdg/Trash/files/old.fdb"), "old");
    EXPECT_NE(
        test::fileText(folder / "xdg/Trash/info/data.trashinfo").find("Path=" + folder / "data\n"),
        std::string::npos);
    EXPECT_TRUE(fs::exists(folder / "xdg/Trash/info/old.fdb.trashinfo"));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DataFileOperationsTest, ShellFailuresAreShownAndRenameFailuresAreSilent)
{
    const auto missing = folder / "none.fdb";
    EXPECT_FALSE(ops.DataFileDelete(missing, ServerModeKind::StandAlone, false));
    EXPECT_FALSE(ops.DataRmDir(missing, ServerModeKind::StandAlone, true));
    EXPECT_FALSE(ops.DataFileCopy(missing, folder / "copy.fdb", ServerModeKind::StandAlone));
    ASSERT_EQ(messages.shown().size(), 3u);
    // Only prefixes are compared, because these two messages carry more text after the path.
    EXPECT_TRUE(
        startsWith(messages.shown()[0].text, "ファイルを削除できません。<" + missing + ">\r"))
        << messages.shown()[0].text;
    EXPECT_TRUE(startsWith(messages.shown()[1].text, "ごみ箱へ移動できません。<" + missing + ">\r"))
        << messages.shown()[1].text;
    EXPECT_EQ(messages.shown()[2].text, "複写元が見つかりません。<" + missing + ">");
    for (const auto& shown : messages.shown()) {
        EXPECT_EQ(shown.kind, MessageKind::Error);
    }

    // Without error display only the refusals show.
    messages.clear();
    // With the last flag false, the failures are not shown.
    EXPECT_FALSE(protectedDelete(missing, false, false));
    EXPECT_FALSE(protectedCopy(missing, folder / "copy.fdb", false));
    EXPECT_TRUE(messages.shown().empty());

    // A move is a rename: it never replaces the target and shows nothing.
    const auto a = folder.write("a.fdb", "a");
    const auto b = folder.write("b.fdb", "b");
    // The target exists, so the move fails and both files keep their contents.
    EXPECT_FALSE(ops.DataFileMove(a, b, ServerModeKind::StandAlone));
    EXPECT_FALSE(ops.DataFileMove(missing, folder / "c.fdb", ServerModeKind::StandAlone));
    EXPECT_EQ(test::fileText(a), "a");
    EXPECT_EQ(test::fileText(b), "b");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DataFileOperationsTest, ShortPathNameIsTheCanonicalPathOrThePathItself)
{
    folder.write("data/ndacc.fdb", "db");
    fs::create_directory_symlink(folder / "data", folder / "link");
    // The starting value is overwritten in every case below.
    std::string shortPath = "before";
    EXPECT_TRUE(
        ops.DataShortPathName(folder / "link/./ndacc.fdb", ServerModeKind::StandAlone, shortPath));
    // The symlink and "." are resolved to the canonical path of the real file.
    EXPECT_EQ(shortPath, folder / "data/ndacc.fdb");
    EXPECT_FALSE(
        ops.DataShortPathName(folder / "link/none.fdb", ServerModeKind::StandAlone, shortPath));
    // For a missing file the answer is false and the output is set to the given path.
    EXPECT_EQ(shortPath, folder / "link/none.fdb");
    EXPECT_FALSE(ops.DataShortPathName("", ServerModeKind::StandAlone, shortPath));
    EXPECT_EQ(shortPath, "");
}

TEST_F(DataFileOperationsTest, AnotherModeAnswersFalseAndDoesNothing)
{
    const auto file = folder.write("data/ndacc.fdb", "db");
    for (const ServerModeKind mode :
         {static_cast<ServerModeKind>(3), static_cast<ServerModeKind>(255)}) {
        SCOPED_TRACE(int(mode));
        std::string shortPath = "unchanged";
        EXPECT_FALSE(ops.DataDirExists(folder / "data", mode));
        EXPECT_FALSE(ops.DataMkDir(folder / "new", mode));
        EXPECT_FALSE(ops.DataRmDir(folder / "data", mode, false));
        EXPECT_FALSE(ops.DataFileExists(file, mode));
        EXPECT_FALSE(ops.DataFileDelete(file, mode, false));
        EXPECT_FALSE(ops.DataFileMove(file, folder / "moved.fdb", mode));
        EXPECT_FALSE(ops.DataFileCopy(file, folder / "copy.fdb", mode));
        EXPECT_FALSE(ops.DataShortPathName(file, mode, shortPath));
        // A failed call in an unknown mode leaves the output untouched, unlike the stand-alone
        // failures above.
        EXPECT_EQ(shortPath, "unchanged");
    }
    EXPECT_FALSE(fs::exists(folder / "new"));
    EXPECT_FALSE(fs::exists(folder / "moved.fdb"));
    EXPECT_FALSE(fs::exists(folder / "copy.fdb"));
    EXPECT_EQ(test::fileText(file), "db");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DataFileOperationsTest, UnacceptedRequestsAnswerFalseWithoutTouchingTheDatabase)
{
    struct {
        std::string operation;
        std::string path1;
        std::string path2;
    } cases[] = {
        {"FMOVE", "/data/a", "/data/b"}, {"", "/data/a", ""},      {"FEXISTS", "/data/a", ""},
        {"F EXIST", "/data/a", ""},      {"FEXIST", "", ""},       {"MkDir", "", ""},
        {"FCopy", "/data/a", ""},        {"fcopy", "", "/data/b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation + " " + c.path1 + " " + c.path2);
        EXPECT_FALSE(ops.ServerFileOperation(c.operation, c.path1, c.path2));
    }
    // The same empty-path requests in both server modes answer false without reaching the
    // database.
    for (const ServerModeKind mode : {ServerModeKind::Client, ServerModeKind::Group}) {
        EXPECT_FALSE(ops.DataFileExists("", mode));
        EXPECT_FALSE(ops.DataDirExists("", mode));
        EXPECT_FALSE(ops.DataFileCopy("/data/a", "", mode));
        EXPECT_FALSE(ops.DataFileMove("", "/data/b", mode));
    }
    // No message shows, even though the transaction here has no attachment, so none of these calls
    // touched the database.
    EXPECT_TRUE(messages.shown().empty());

    // The same object does reach the database for an accepted request.
    EXPECT_FALSE(ops.ServerFileOperation("fexist", "/data/a"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(
        startsWith(messages.shown()[0].text, "サーバーへのファイル操作(FEXIST)に失敗しました。"))
        << messages.shown()[0].text;
}

// Database errors of the server forms, from a system database that lacks the
// file procedures.
TEST(DataFileOperationsErrorTest, DatabaseErrorsAreReportedAndAnswerFalse)
{
    fb::test::ScratchDatabase db;
    fb::Transaction transaction(db.attachment());
    DataFileOperations ops(transaction);
    test::MessageRecorder messages;

    // The first three calls fail in the database: FCopy directly, DataDirExists in Group mode
    // through DEXIST, and DataShortPathName in Client mode through LongToShort.
    EXPECT_FALSE(ops.ServerFileOperation("FCopy", "/data/a", "/data/b"));
    EXPECT_FALSE(ops.DataDirExists("/data", ServerModeKind::Group));
    std::string shortName = "unchanged";
    EXPECT_FALSE(ops.DataShortPathName("/data/a", ServerModeKind::Client, shortName));
    // A failed server conversion leaves the output as it was.
    EXPECT_EQ(shortName, "unchanged");

    ASSERT_EQ(messages.shown().size(), 3u);
    const char* expected[] = {
        "サーバーへのファイル操作(FCOPY)に失敗しました。",
        "サーバーへのファイル操作(DEXIST)に失敗しました。",
        "サーバーからのファイル名の変換(LongToShort)に失敗しました。",
    };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(startsWith(messages.shown()[i].text, expected[i])) << messages.shown()[i].text;
        EXPECT_EQ(messages.shown()[i].kind, MessageKind::Error);
    }
    // What the operations started, they ended; what the caller started stays.
    EXPECT_FALSE(transaction.isActive());
    transaction.start();
    EXPECT_FALSE(ops.ServerFileOperation("FDel", "/data/a"));
    // A transaction the caller started stays active after a failed call, and the caller rolls it
    // back.
    EXPECT_TRUE(transaction.isActive());
    transaction.rollback();
}

// The server modes against the private test server, whose file plugin works
// below the server's root folder.
class ServerFileOperationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto found = fb::test::testServer();
        if (!found) {
            // A skip in SetUp also skips the test body.
            GTEST_SKIP() << fb::test::kNoServerReason;
        }
        server = *found;
        const auto root = fs::path(server.dataDir).parent_path();
        if (!fs::exists(root / "udr/librendo_fileop.so")) {
            GTEST_SKIP() << "the test server has no file plugin: start it with RENDO_UDR_DIR "
                            "naming the folder of librendo_fileop.so (scripts/test does)";
        }
        const auto options = fb::test::serverOptions("NORDEN", "tormip");
        // A unique name keeps concurrent runs on one server from sharing a database file.
        databaseFile = server.dataDir + "/" + fb::test::uniqueName("ndaccdef") + ".fdb";
        const std::string command = "'" RENDO_SOURCE_DIR "/db/create-database' system '" +
                                    databaseFile + "' --udr '" + (root / "udr").string() + "'";
        // The system database is created by the project's script, with the plugin folder passed as
        // --udr.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        attachment.attach(server.host + "/" + server.port + ":" + databaseFile, options);

        // work lies under the canonical data folder, so its paths compare equal to the canonical
        // names the server returns, and it sits inside the server's folders.
        work = fs::canonical(server.dataDir).string() + "/" + fb::test::uniqueName("files");
        fs::create_directories(work);
        file = work + "/ndacc.fdb";
        std::ofstream(file) << "db";
    }

    void TearDown() override
    {
        if (attachment.isConnected()) {
            attachment.detach();
        }
        // The error_code overloads keep TearDown from throwing when a file was never made or is
        // already gone.
        std::error_code ignored;
        fs::remove(databaseFile, ignored);
        fs::remove_all(work, ignored);
    }

    fb::test::TestServer server;
    std::string databaseFile;
    std::string work;
    std::string file;
    fb::Attachment attachment;
    // As in the first fixture, declaration order ties transaction to attachment and ops to
    // transaction.
    fb::Transaction transaction{attachment};
    DataFileOperations ops{transaction};
    test::MessageRecorder messages;
};

TEST_F(ServerFileOperationsTest, TheSixOperationsRunOnTheServer)
{
    struct {
        std::string operation;
        std::string path1;
        std::string path2;
        bool answer;
        std::string checked;
        bool checkedExists;
    } steps[] = {
        {"FExist", file, "", true, file, true},
        {"FEXIST", work + "/none.fdb", "", false, "", false},
        {"FEXIST", work, "", false, "", false},
        {"FCopy", file, work + "/b/copy.fdb", true, work + "/b/copy.fdb", true},
        {"fdel", work + "/b/copy.fdb", "", true, work + "/b/copy.fdb", false},
        {"FDEL", work + "/b/copy.fdb", "", false, "", false},
        {"DExist", work, "", true, "", false},
        {"DEXIST", file, "", false, "", false},
        {"MkDir", work + "/新規/deep", "", true, work + "/新規/deep", true},
        {"RMDIR", work + "/新規", "", true, work + "/新規", false},
        {"RmDir", work + "/新規", "", false, "", false},
        // Outside the server's folders nothing is touched.
        {"FEXIST", "/etc/hostname", "", false, "", false},
        {"FCOPY", file, "/tmp/" + fb::test::uniqueName("out"), false, "", false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.operation + " " + step.path1 + " " + step.path2);
        EXPECT_EQ(ops.ServerFileOperation(step.operation, step.path1, step.path2), step.answer);
        // Steps with an empty checked path make no file-system check.
        if (!step.checked.empty()) {
            EXPECT_EQ(fs::exists(step.checked), step.checkedExists);
        }
    }
    EXPECT_EQ(test::fileText(file), "db");
    EXPECT_TRUE(messages.shown().empty());
    // ServerFileOperation ends the transactions it starts itself.
    EXPECT_FALSE(transaction.isActive());
}

TEST_F(ServerFileOperationsTest, TheWrappersUseTheServerInBothServerModes)
{
    for (const ServerModeKind mode : {ServerModeKind::Client, ServerModeKind::Group}) {
        SCOPED_TRACE(int(mode));
        // Each mode gets its own folder, so the second pass does not find the first one's files.
        const auto folder = work + "/mode" + std::to_string(static_cast<int>(mode));
        EXPECT_TRUE(ops.DataFileExists(file, mode));
        EXPECT_FALSE(ops.DataDirExists(folder, mode));
        EXPECT_TRUE(ops.DataMkDir(folder + "/sub", mode));
        EXPECT_TRUE(ops.DataDirExists(folder, mode));
        EXPECT_TRUE(ops.DataFileCopy(file, folder + "/sub/copy.fdb", mode));
        EXPECT_EQ(test::fileText(folder + "/sub/copy.fdb"), "db");
        // The file is expected to be gone from its folder in both server modes, checked on the
        // next line.
        EXPECT_TRUE(ops.DataFileDelete(folder + "/sub/copy.fdb", mode, true));
        EXPECT_FALSE(fs::exists(folder + "/sub/copy.fdb"));
        EXPECT_TRUE(ops.DataRmDir(folder, mode, true));
        EXPECT_FALSE(fs::exists(folder));
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ServerFileOperationsTest, AMoveKeepsTheSourceWhenTheCopyFails)
{
    const auto outside = "/tmp/" + fb::test::uniqueName("moved") + ".fdb";
    // The copy to a folder outside the server's folders fails, and the source is kept.
    EXPECT_FALSE(ops.DataFileMove(file, outside, ServerModeKind::Client));
    EXPECT_EQ(test::fileText(file), "db");
    EXPECT_FALSE(fs::exists(outside));

    EXPECT_FALSE(ops.DataFileMove(work + "/none.fdb", work + "/moved.fdb", ServerModeKind::Client));
    EXPECT_FALSE(fs::exists(work + "/moved.fdb"));

    // The successful move removes the source and leaves the copy in place.
    ASSERT_TRUE(ops.DataFileMove(file, work + "/moved.fdb", ServerModeKind::Group));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(test::fileText(work + "/moved.fdb"), "db");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ServerFileOperationsTest, ShortNamesComeFromTheServer)
{
    fs::create_directory(work + "/sub");
    std::string shortName;
    // The server resolves ".." to the canonical file name.
    EXPECT_TRUE(ops.ServerLongToShortFileName(work + "/sub/../ndacc.fdb", shortName));
    EXPECT_EQ(shortName, file);
    // In Client mode a missing path answers true with the path unchanged, unlike stand-alone mode,
    // where it answers false.
    EXPECT_TRUE(ops.DataShortPathName(work + "/none.fdb", ServerModeKind::Client, shortName));
    EXPECT_EQ(shortName, work + "/none.fdb");
    // Within a transaction the caller started, it stays the caller's.
    transaction.start();
    // The doubled slash is collapsed, and the transaction the caller started is left running.
    EXPECT_TRUE(ops.DataShortPathName(work + "//ndacc.fdb", ServerModeKind::Group, shortName));
    EXPECT_EQ(shortName, file);
    EXPECT_TRUE(transaction.isActive());
    transaction.commit();
    EXPECT_TRUE(messages.shown().empty());
}

}  // namespace
}  // namespace rendo
