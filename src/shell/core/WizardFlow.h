#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rendo {

// The pages of this link's wizard, in their order.
enum class WizardPage { Page1, Page2, Page4, Page5 };

// The page's name as the wizard identifies it ("page1", ...).
const char* pageName(WizardPage page);

// What the calling program is told at the end (its message's second value).
enum class CloseReason : std::int32_t { Created = 0, Cancelled = 1, Failed = 2 };

// Where the keyboard focus goes after a refused Next.
enum class FocusTarget { None, DataSelectButton };

// The answer of a page's Next check.
struct NextCheck {
    bool allowed = false;
    // A warning to show (the page is not left).
    std::string warning;
    FocusTarget focus = FocusTarget::None;
    // The selection goes to the exporter (leaving page 2).
    bool handOver = false;
    // The summary is built now: the next page is the last one.
    bool buildSummary = false;
};

// What the Next checks look at.
struct PageInputs {
    // A data set is connected and listDataInfo shows it.
    bool dataSelected = false;
    // The text of the output-file edit.
    std::string outputText;
    std::string documentsFolder;
};

inline constexpr const char* kNoDataSelectedMessage =
    "会計データの選択が行われていません。\r「データ選択を開く」ボタンを押して選択して下さい。";
inline constexpr const char* kNoOutputFileMessage =
    "中間ﾌｧｲﾙが指定されていません。\r指定してから[次へ]をｸﾘｯｸしてください。\r";
inline constexpr const char* kCancelQuestion =
    "[キャンセル]ボタンが押されました。\r連動データの作成ウィザードを終了してもよろしいですか？\r";
inline constexpr const char* kCreatedMessage = "中間ファイルが作成されました。\r";
inline constexpr const char* kFailedMessage = "中間ファイルの作成に失敗しました。\r";

// The warning for an output file directly in the root of the system drive.
std::string systemDriveRootMessage(const std::string& systemDrive);

// The texts of the first pages, one string per line.
struct FirstPageTexts {
    std::vector<std::string> memo1a;
    std::vector<std::string> memo1b;
    std::string label2a;
    std::string label4a;
};
FirstPageTexts firstPageTexts(const std::string& sourceName, const std::string& targetName,
                              bool callerMode);

// The page set and the Next checks of the wizard of this link: page1, page2,
// page4 (the output file, absent when the caller named it) and page5.
class WizardFlow {
public:
    explicit WizardFlow(bool callerMode);

    bool callerMode() const { return m_callerMode; }
    const std::vector<WizardPage>& pages() const { return m_pages; }
    // The page at index of the set.
    WizardPage page(int index) const;

    // The check when Next is pressed on page.
    NextCheck checkNext(WizardPage page, const PageInputs& inputs) const;

    // The focus after the wizard arrived on page.
    static FocusTarget focusOnArrival(WizardPage page, bool dataSelected);

private:
    bool m_callerMode;
    std::vector<WizardPage> m_pages;
};

}  // namespace rendo
