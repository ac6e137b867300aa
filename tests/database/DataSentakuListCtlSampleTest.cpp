// The data list of a sample installation as the sample tool writes it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "database/TDM.h"
#include "database/TDataSentakuListCtl.h"
#include "support/ModuleTestSupport.h"
#include "support/ShellTestSupport.h"

namespace rendo {
namespace {

// The sample site is built once per suite and shared; each test points SystemDir at it, connects
// DM() and frees it afterwards.
class DataSentakuListCtlSampleTest : public test::ModuleTest {
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<rendo::test::TemporaryFolder>();
        s_site = std::make_unique<test::SampleSite>(s_folder->path() / "site", 2, 1);
    }
    static void TearDownTestSuite()
    {
        // Reset in reverse order of creation: the site first, then the folder that holds it.
        s_site.reset();
        s_folder.reset();
    }

    void SetUp() override
    {
        test::ModuleTest::SetUp();
        FillDefaultProfile(ApplicationProfile());
        ApplicationState().SystemDir = s_site->layout().systemDir;
        ApplicationState().GroupId = 10000;
        ASSERT_TRUE(DM().fnAccDefConnected("", ConnectFailure::Report));
    }
    void TearDown() override
    {
        freeDM();
        test::ModuleTest::TearDown();
    }

    static std::unique_ptr<rendo::test::TemporaryFolder> s_folder;
    static std::unique_ptr<test::SampleSite> s_site;
};

std::unique_ptr<rendo::test::TemporaryFolder> DataSentakuListCtlSampleTest::s_folder;
std::unique_ptr<test::SampleSite> DataSentakuListCtlSampleTest::s_site;

TEST_F(DataSentakuListCtlSampleTest, TheSampleDataSetsAreListedAndFoundByTheirFolders)
{
    const auto& layout = s_site->layout();
    TDataSentakuListCtl store(DM());
    // The listing holds the two sample data sets as RECs 1 and 2, in that order.
    store.Execute(0, 1, "", false);
    ASSERT_EQ(store.records.size(), 2U);
    for (int number = 1; number <= 2; ++number) {
        SCOPED_TRACE(number);
        const TDataSentakuRec& listed = store.records[static_cast<std::size_t>(number - 1)];
        EXPECT_EQ(listed.REC, number);
        EXPECT_EQ(listed.LocalPath, layout.dataFolder(number));
        EXPECT_FALSE(listed.SHOUGOU.empty());
        EXPECT_FALSE(listed.PeriodText.empty());

        TDataSentakuRec found;
        // Looking a record up by its folder must find the same REC and SHOUGOU that the listing
        // showed.
        store.InitRecord(found, layout.dataFolder(number));
        store.GetDataListRecord(true, found, true);
        EXPECT_EQ(found.REC, number);
        EXPECT_EQ(found.SHOUGOU, listed.SHOUGOU);
        EXPECT_TRUE(store.IsDataPathToroku(layout.dataFolder(number)));

        // Starts at 0 so that a path that is not found cannot pass as REC 1 or 2.
        std::int32_t rec = 0;
        store.GetRecNoOfPath(layout.dataFolder(number), rec);
        EXPECT_EQ(rec, number);
    }
    EXPECT_TRUE(messages.shown().empty());
}

}  // namespace
}  // namespace rendo
