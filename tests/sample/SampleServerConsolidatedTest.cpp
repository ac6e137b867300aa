/*
 * Builds two sample installations from the same counts and seed, a plain one and a consolidated
 * one with server settings. It then checks that the consolidated one keeps the ordinary data sets
 * unchanged and adds a parent with two children, free fixed areas and SERVER settings.
 * SetUpTestSuite creates both installations once, and every TEST_F only reads them through the
 * static summaries. layout() always means the consolidated installation, and the plain one is
 * reached through s_plain. A second, parameterised suite sets up a client site for each
 * SampleServer kind and queries it over a real server connection, skipping when the site cannot be
 * set up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/IniFile.h"
#include "common/TextHelpers.h"
#include "firebird/Attachment.h"
#include "firebird/Cursor.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "firebird/TransactionScope.h"
#include "sample/SampleDatabases.h"
#include "sample/SampleInstallation.h"
#include "support/ClientSampleSite.h"
#include "support/DatabaseTestSupport.h"
#include "support/ParamName.h"
#include "support/SampleQueries.h"
#include "support/SampleTestSupport.h"
#include "support/ShellTestSupport.h"
#include "support/TemporaryFolder.h"

// The consolidated data set and the server installation are additions: the
// data sets a plain installation has stay what they were, byte for byte.
namespace rendo::sample {
namespace {

namespace fs = std::filesystem;
using test::query;
using test::registerDigest;
using test::Rows;

// Written into the settings as the SERVER HOSTNAME; only the consolidated installation gets it,
// while the plain one gets an empty host.
constexpr const char* kHost = "127.0.0.1/3999";
// Shared by both installations and by makeSampleCompany in the tests, so the same company values
// come out on both sides and in the expected rows.
constexpr std::uint32_t kSeed = 777;

// Both installations take these counts and this seed, and only the consolidation flag and the host
// differ, which is what lets their ordinary data sets be compared directly.
SampleOptions options(bool consolidatedServer)
{
    SampleOptions options;
    options.dataSets = 2;
    // Each company database gets this many asset rows, which the KS_SISAN count of 4 checks later.
    options.assets = 4;
    options.seed = kSeed;
    options.resources = test::buildResources();
    options.consolidated = consolidatedServer;
    options.serverHost = consolidatedServer ? kHost : "";
    return options;
}

class SampleServerConsolidatedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One temporary folder holds both installations, in the sibling subfolders "plain" and
        // "server".
        s_folder = std::make_unique<rendo::test::TemporaryFolder>();
        // Built once per suite rather than per test, because no test changes an installation.
        s_plain = std::make_unique<SampleSummary>(
            createSampleInstallation((s_folder->path() / "plain").string(), options(false)));
        s_server = std::make_unique<SampleSummary>(
            createSampleInstallation((s_folder->path() / "server").string(), options(true)));
    }
    static void TearDownTestSuite()
    {
        // The summaries are released before the folder whose contents they describe, and the
        // folder goes last.
        s_server.reset();
        s_plain.reset();
        s_folder.reset();
    }

    const SampleLayout& layout() const { return s_server->layout; }

    static std::unique_ptr<rendo::test::TemporaryFolder> s_folder;
    static std::unique_ptr<SampleSummary> s_plain;
    static std::unique_ptr<SampleSummary> s_server;
};

std::unique_ptr<rendo::test::TemporaryFolder> SampleServerConsolidatedTest::s_folder;
std::unique_ptr<SampleSummary> SampleServerConsolidatedTest::s_plain;
std::unique_ptr<SampleSummary> SampleServerConsolidatedTest::s_server;

TEST_F(SampleServerConsolidatedTest, TheOrdinaryDataSetsAreThoseOfAPlainInstallation)
{
    // Zero consolidated data sets means no parent was made; the consolidated installation reports
    // 3.
    EXPECT_EQ(s_plain->consolidated, 0);
    EXPECT_TRUE(s_plain->freeAreas.empty());
    // Data sets 1 and 2 exist in both installations; number 3 exists only on the server side.
    for (int number = 1; number <= 2; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ(rendo::test::readFile(layout().dataInfoFile(number)),
                  rendo::test::readFile(s_plain->layout.dataInfoFile(number)));
        // registerDigest reduces a company database's register to one number, so equal digests
        // mean equal registers.
        EXPECT_EQ(registerDigest(layout().companyDatabase(number)),
                  registerDigest(s_plain->layout.companyDatabase(number)));
    }
    // A plain installation has neither children nor areas.
    EXPECT_EQ(query(s_plain->layout.systemDatabase,
                    "SELECT COUNT(*),MAX(NETDRIVE),MAX(GASSAN) FROM DATALIST"),
              (Rows{{"2", "0", "0"}}));
    EXPECT_EQ(query(s_plain->layout.systemDatabase, "SELECT COUNT(*) FROM CHILD_DATALIST"),
              (Rows{{"0"}}));
}

TEST_F(SampleServerConsolidatedTest, TheSettingsNameTheServerAndItsSystemFolder)
{
    const IniFile settings(layout().appIniFile);
    EXPECT_EQ(settings.readString("SERVER", "HOSTNAME"), kHost);
    EXPECT_EQ(settings.readString("SERVER", "SYSDIR"), layout().systemDir);
    EXPECT_EQ(settings.readString("SERVER", "USER"), "NORDEN");
    EXPECT_EQ(settings.readString("SERVER", "PASSWORD"), "tormip");
    EXPECT_EQ(settings.readString("APPLICATION", "CONNECT"), "1");
    // The stand-alone side keeps working on the same folders.
    EXPECT_EQ(settings.readString("LOCAL", "HOSTNAME", "x"), "");
    EXPECT_EQ(settings.readString("LOCAL", "SYSDIR"), layout().systemDir);
    EXPECT_EQ(settings.readString("LOCAL", "USER"), "NORDEN");
    const IniFile plain(s_plain->layout.appIniFile);
    EXPECT_EQ(plain.readString("APPLICATION", "CONNECT"), "0");
    // The plain installation keeps the SERVER section's account but names no host.
    EXPECT_EQ(plain.readString("SERVER", "HOSTNAME", "x"), "");
    EXPECT_EQ(plain.readString("SERVER", "USER"), "NORDEN");
}

TEST_F(SampleServerConsolidatedTest, TheParentAndItsChildrenAreListed)
{
    // The parent is data set 3, numbered after the two ordinary ones.
    ASSERT_EQ(s_server->consolidated, 3);
    // Built with the installation's number and seed, so its SHOUGOU and SCODE1 match what was
    // written.
    const SampleCompany parent = makeSampleCompany(3, kSeed);
    const Rows parents = query(layout().systemDatabase,
                               "SELECT REC,PASNAME,ENTTEXT,SHOUGOU,NETDRIVE,GASSAN,VER_MAJOR,"
                               "DATACODE FROM DATALIST WHERE REC<=3 ORDER BY REC");
    ASSERT_EQ(parents.size(), 3u);
    // Column 4 is NETDRIVE and column 5 is GASSAN: an ordinary data set is marked 1 and 0.
    EXPECT_EQ(parents[0][4], "1");
    EXPECT_EQ(parents[0][5], "0");
    // The parent row points at its own data folder, carries the name with its suffix, and has
    // GASSAN 1 and VER_MAJOR 8.
    EXPECT_EQ(parents[2], (Rows::value_type{"3", layout().dataFolder(3), parent.SHOUGOU + " 合算",
                                            parent.SHOUGOU, "1", "1", "8", parent.SCODE1}));
    const Rows children = query(layout().systemDatabase,
                                "SELECT REC,ROWNO,PASNAME,ENTTEXT,SHOUGOU,NETDRIVE,GASSAN,"
                                "VER_MAJOR,DATACODE FROM CHILD_DATALIST ORDER BY REC,ROWNO");
    // Each child sits in a numbered subfolder of the parent's folder, keyed by the parent's REC
    // and a ROWNO from 1, with GASSAN 10.
    EXPECT_EQ(children, (Rows{{"3", "1", layout().dataFolder(3) + "/1", parent.SHOUGOU + " 本店分",
                               parent.SHOUGOU, "1", "10", "8", parent.SCODE1},
                              {"3", "2", layout().dataFolder(3) + "/2", parent.SHOUGOU + " 支店分",
                               parent.SHOUGOU, "1", "10", "8", parent.SCODE1}}));
    // The summary names them in list order, the children after the parent.
    ASSERT_EQ(s_server->dataSets.size(), 5u);
    // Index 2 is the parent, and indexes 3 and 4 are its children with ROWNO 1 and 2.
    EXPECT_EQ(s_server->dataSets[2].GASSAN, 1);
    EXPECT_EQ(s_server->dataSets[3].folder, layout().childFolder(3, 1));
    EXPECT_EQ(s_server->dataSets[4].ROWNO, 2);
}

// Every member of the consolidation is a data set of its own: a company
// database with its register, the consolidation kind in its registry, and an
// information file of every key in the order the data information writes.
TEST_F(SampleServerConsolidatedTest, EachMemberHasItsDatabaseAndInformationFile)
{
    // Compared as whole lists, so the order of the keys matters as much as their presence.
    const std::vector<std::string> statusKeys{"STATUS",       "OPCODE",       "OPERATOR",
                                              "SHARE_STATUS", "SHARE_OPCODE", "SHARE_OPERATOR",
                                              "UPDATE_LOCK"};
    const std::vector<std::string> infoKeys{"DATALISTNAME", "CODE",     "DATAKBN",   "CODEKBN",
                                            "SHOUGOU",      "KANA",     "NENDO",     "KISHU",
                                            "KIMATU",       "TANTO",    "SITEN",     "SITENCNT",
                                            "BUMON",        "BUMONCNT", "SIWAKE",    "TOTALSIWAKE",
                                            "VERSION1",     "VERSION2", "GASSANKBN", "USEMYNUMBER"};
    struct Member {
        int rowNo;
        std::string database;
        std::string info;
        const char* name;
        const char* kind;
        const char* children;
    };
    // rowNo 0 is the parent; kind is "1" for the parent and "10" for a child; children is the
    // member count the register records, 2 for the parent and 0 for a child.
    const std::vector<Member> members{
        {0, layout().companyDatabase(3), layout().dataInfoFile(3), " 合算", "1", "2"},
        {1, layout().childDatabase(3, 1), layout().childInfoFile(3, 1), " 本店分", "10", "0"},
        {2, layout().childDatabase(3, 2), layout().childInfoFile(3, 2), " 支店分", "10", "0"},
    };
    const SampleCompany company = makeSampleCompany(3, kSeed);
    std::vector<std::uint64_t> digests;
    for (const Member& member : members) {
        SCOPED_TRACE(member.info);
        const IniFile info(member.info);
        EXPECT_EQ(info.keys("DATASTS"), statusKeys);
        EXPECT_EQ(info.keys("DATAINFO"), infoKeys);
        EXPECT_EQ(info.readInteger("DATASTS", "STATUS", 0), 1);
        EXPECT_EQ(info.readString("DATAINFO", "DATALISTNAME"), company.SHOUGOU + member.name);
        EXPECT_EQ(info.readString("DATAINFO", "SHOUGOU"), company.SHOUGOU);
        EXPECT_EQ(info.readString("DATAINFO", "KISHU"), DateText(4, company.KISHU));
        EXPECT_EQ(info.readString("DATAINFO", "VERSION1"), "8.0.0");
        EXPECT_EQ(info.readString("DATAINFO", "GASSANKBN"), member.kind);
        EXPECT_EQ(query(member.database,
                        "SELECT ACODE,ATEXT FROM ACCREG WHERE AGROUP='基本設定' AND ACODE IN "
                        "('合算データ区分','合算データ数') ORDER BY ACODE"),
                  (Rows{{"合算データ区分", member.kind}, {"合算データ数", member.children}}));
        EXPECT_EQ(query(member.database, "SELECT ENTTEXT,SHOUGOU FROM ACCDEF1 WHERE REC=1"),
                  (Rows{{company.SHOUGOU + member.name, company.SHOUGOU}}));
        // Each member holds the four assets that options.assets asks for.
        EXPECT_EQ(query(member.database, "SELECT COUNT(*) FROM KS_SISAN"), (Rows{{"4"}}));
        digests.push_back(registerDigest(member.database));
    }
    // Each child carries a register of its own.
    EXPECT_NE(digests[0], digests[1]);
    EXPECT_NE(digests[1], digests[2]);
}

// Rows 1 to DataListCnt are the fixed areas of the system folder; those
// without data are free areas with their empty folders.
TEST_F(SampleServerConsolidatedTest, TheRestOfTheFixedAreasAreFree)
{
    // 120 fixed rows less the three in use (1, 2 and parent 3) leaves 117, numbered 4 to 120.
    ASSERT_EQ(s_server->freeAreas.size(), 117u);
    EXPECT_EQ(s_server->freeAreas.front(), 4);
    EXPECT_EQ(s_server->freeAreas.back(), 120);
    // Free rows carry NETDRIVE 1, GASSAN 0 and empty company fields; KISHU is NULL, which query
    // renders as "NULL".
    EXPECT_EQ(query(layout().systemDatabase,
                    "SELECT COUNT(*),MIN(REC),MAX(REC),MIN(NETDRIVE),MAX(GASSAN),MAX(SHOUGOU),"
                    "MAX(KISHU),MAX(DATATYPE) FROM DATALIST WHERE ENTTEXT='空き領域'"),
              (Rows{{"117", "4", "120", "1", "0", "", "NULL", "0"}}));
    EXPECT_EQ(query(layout().systemDatabase, "SELECT PASNAME FROM DATALIST WHERE REC=57"),
              (Rows{{layout().dataFolder(57)}}));
    // Samples the first, a middle and the last free area.
    for (const int number : {4, 57, 120}) {
        EXPECT_TRUE(fs::is_directory(layout().dataFolder(number))) << number;
        EXPECT_TRUE(fs::is_empty(layout().dataFolder(number))) << number;
    }
    // No folder is made past the last fixed area.
    EXPECT_FALSE(fs::exists(layout().dataFolder(121)));
}

struct ServerCase {
    const char* name;
    rendo::test::SampleServer server;
};

// Lets gtest print a case by its name.
void PrintTo(const ServerCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClientSampleSiteTest : public ::testing::TestWithParam<ServerCase> {};

// The server the settings file names opens the installation's system
// database and the consolidated child with the account of the settings.
TEST_P(ClientSampleSiteTest, TheServerOfTheSettingsOpensTheSite)
{
    rendo::test::ClientSampleSite site(GetParam().server, 1, 2, true);
    // A site that cannot be set up skips the test instead of failing it.
    if (!site.ok()) {
        GTEST_SKIP() << site.skipReason();
    }
    const IniFile settings(site.layout().appIniFile);
    const std::string host = settings.readString("SERVER", "HOSTNAME");
    EXPECT_EQ(host, site.host());
    // Connects with the account that the settings file names.
    const fb::AttachOptions account = fb::test::serverOptions(
        settings.readString("SERVER", "USER"), settings.readString("SERVER", "PASSWORD"));
    // Runs one query on its own attachment and returns the first column as text, with NULL as
    // "NULL". The inner block ends the cursor, statement and transaction before the attachment
    // detaches.
    const auto firstColumn = [&](const std::string& database, const std::string& sql) {
        fb::Attachment attachment;
        attachment.attach(host + ":" + database, account);
        std::vector<std::string> values;
        {
            fb::Transaction transaction(attachment);
            fb::TransactionScope scope(transaction);
            fb::Statement statement(transaction, sql);
            fb::Cursor cursor = statement.openCursor();
            while (cursor.fetch()) {
                values.push_back(cursor.getText(0u).value_or("NULL"));
            }
            cursor.close();
        }
        attachment.detach();
        return values;
    };
    // Derives the system database path from SYSDIR; the assertion ties this derived path to the
    // layout's.
    const std::string systemDatabase = settings.readString("SERVER", "SYSDIR") + "/ndaccdef.fdb";
    ASSERT_EQ(systemDatabase, site.layout().systemDatabase);
    // In this site, data set 1 is expected to be ordinary and data set 2 to be the consolidated
    // parent.
    EXPECT_EQ(firstColumn(systemDatabase, "SELECT GASSAN FROM DATALIST WHERE REC<=2 ORDER BY REC"),
              (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(firstColumn(site.layout().childDatabase(2, 2), "SELECT COUNT(*) FROM KS_SISAN"),
              std::vector<std::string>{"2"});
    EXPECT_TRUE(std::filesystem::is_directory(site.workFolder()));
}

// Runs the site test once for each SampleServer kind, under the names "Own" and "Shared".
INSTANTIATE_TEST_SUITE_P(Servers, ClientSampleSiteTest,
                         ::testing::Values(ServerCase{"Own", rendo::test::SampleServer::Own},
                                           ServerCase{"Shared", rendo::test::SampleServer::Shared}),
                         rendo::test::ParamName());

}  // namespace
}  // namespace rendo::sample
