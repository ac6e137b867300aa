#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "common/IniFile.h"
#include "sample/SampleLayout.h"
#include "support/DatabaseTestSupport.h"
#include "support/FileText.h"
#include "support/ShellTestSupport.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;

using rendo::test::contains;

// Runs of one operator on one data set started at the same moment, as a
// scheduler or an impatient user starts them: each one writes its file or
// is refused with the cause, and none fails on the rows the runs only keep
// their books in (the logon record, the operator's settings, the company
// registry). The first round meets the operator's settings rows being made.
TEST(ConcurrentRunsTest, RunsOfOneOperatorAtOnceSucceedOrAreRefused)
{
    rendo::test::TemporaryFolder folder;
    const test::SampleSite site(folder.path() / "site", 1, 5);
    const fs::path passwordFile = folder.path() / "admin.pw";
    test::writeFile(passwordFile, "admin\n");
    const std::string refusals[] = {
        "指定したユーザーは既にシステムへログインしているため、ログインできませんでした。",
        "このオペレータのログイン情報を他の処理が使用中のため、ログインできませんでした。",
        "このデータは、使用中のため処理が行えません。",
    };

    constexpr int kRounds = 3;
    constexpr int kRuns = 4;
    for (int round = 0; round < kRounds; ++round) {
        std::array<test::ProgramRun, kRuns> results;
        std::vector<std::thread> runs;
        for (int i = 0; i < kRuns; ++i) {
            const fs::path work =
                folder.path() / ("round" + std::to_string(round) + "-" + std::to_string(i));
            fs::create_directories(work);
            runs.emplace_back([&, work, i] {
                results[static_cast<std::size_t>(i)] = test::runExportProgram(
                    work, site.environment(),
                    {"--operator", "10", "--password-file", passwordFile.string(),
                     site.layout().dataFolder(1), "out.xml"});
            });
        }
        for (std::thread& run : runs) {
            run.join();
        }
        for (int i = 0; i < kRuns; ++i) {
            SCOPED_TRACE("round " + std::to_string(round) + ", run " + std::to_string(i));
            const test::ProgramRun& result = results[static_cast<std::size_t>(i)];
            if (result.status == 0) {
                EXPECT_FALSE(contains(result.err, "[エラー]")) << result.err;
                EXPECT_TRUE(fs::exists(folder.path() /
                                       ("round" + std::to_string(round) + "-" + std::to_string(i)) /
                                       "out.xml"));
                continue;
            }
            EXPECT_EQ(result.status, 2) << result.err;
            const bool refused = std::any_of(
                std::begin(refusals), std::end(refusals),
                [&](const std::string& refusal) { return contains(result.err, refusal); });
            EXPECT_TRUE(refused) << result.err;
        }
    }
    EXPECT_EQ(test::queryNumber(site.layout().systemDatabase, "SELECT COUNT(*) FROM LOGONUSERLIST"),
              0);
    // Whoever got the data set released it.
    EXPECT_EQ(IniFile(site.layout().dataInfoFile(1)).readInteger("DATASTS", "STATUS", 0), 1);
}

}  // namespace
}  // namespace rendo
