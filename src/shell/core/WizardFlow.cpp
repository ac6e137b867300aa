/*
 * Holds the wizard's page order, its fixed texts and the checks made when Next is pressed.
 * WizardFlow fixes its pages once, at construction, from callerMode. checkNext judges the current
 * page from the inputs and returns a NextCheck that says whether to move on, what to warn about,
 * and what the caller must do first: hand over the selection or build the summary.
 */
#include "shell/core/WizardFlow.h"

#include "shell/core/OutputChecks.h"

namespace rendo {
namespace {

// This platform's system drive: the root folder.
constexpr const char* kSystemDrive = "/";

}  // namespace

const char* pageName(WizardPage page)
{
    switch (page) {
        case WizardPage::Page1:
            return "page1";
        case WizardPage::Page2:
            return "page2";
        case WizardPage::Page4:
            return "page4";
        case WizardPage::Page5:
            return "page5";
    }
    // An enum value outside the four named pages gives an empty name.
    return "";
}

std::string systemDriveRootMessage(const std::string& systemDrive)
{
    return "ｼｽﾃﾑﾄﾞﾗｲﾌﾞ(" + systemDrive +
           ")直下にﾌｧｲﾙは指定できません。\r別のﾄﾞﾗｲﾌﾞまたはﾌｫﾙﾀﾞを指定してから[次へ]をｸﾘｯｸ"
           "してください。\r";
}

FirstPageTexts firstPageTexts(const std::string& sourceName, const std::string& targetName,
                              bool callerMode)
{
    FirstPageTexts texts;
    if (callerMode) {
        texts.memo1a = {"『" + sourceName + "』から『" + targetName +
                        "』へデータの連動をおこないます。"};
    } else {
        texts.memo1a = {
            "『" + sourceName + "』から『" + targetName + "』へデータを連動させるための",
            "中間ファイルを作成します。"};
    }
    // Five empty strings stand as blank lines between the first line and the last.
    texts.memo1b = {"『" + sourceName + "』が起動している場合は終了してください。",
                    "",
                    "",
                    "",
                    "",
                    "",
                    "作成を始めるには[次へ]をクリックしてください。"};
    texts.label2a = "連動元となる対象データを「データ選択を開く」ボタンを押して指定します。";
    texts.label4a = "連動先となる『" + targetName + "』で使用する中間ファイルを指定します。";
    return texts;
}

WizardFlow::WizardFlow(bool callerMode) : m_callerMode(callerMode)
{
    // Page 4 sits between pages 2 and 5 only when the caller did not name the file, so the same
    // index means different pages in the two modes.
    m_pages = {WizardPage::Page1, WizardPage::Page2};
    if (!callerMode) {
        m_pages.push_back(WizardPage::Page4);
    }
    m_pages.push_back(WizardPage::Page5);
}

WizardPage WizardFlow::page(int index) const
{
    // at() throws std::out_of_range for an index outside the set, including a negative one, which
    // the cast makes huge.
    return m_pages.at(static_cast<std::size_t>(index));
}

NextCheck WizardFlow::checkNext(WizardPage page, const PageInputs& inputs) const
{
    NextCheck check;
    switch (page) {
        case WizardPage::Page2:
            if (!inputs.dataSelected) {
                check.warning = kNoDataSelectedMessage;
                check.focus = FocusTarget::DataSelectButton;
                return check;
            }
            check.handOver = true;
            // The summary is built here only in caller mode, since page 5 then follows page 2
            // directly.
            check.buildSummary = m_callerMode;
            break;
        case WizardPage::Page4: {
            // The output checks run in order, and the first problem found is the only warning.
            const OutputCheck output = checkOutputFile(inputs.outputText, inputs.documentsFolder);
            if (output.problem == OutputProblem::NoFileName) {
                check.warning = kNoOutputFileMessage;
                return check;
            }
            if (output.problem == OutputProblem::DirectlyInRoot) {
                check.warning = systemDriveRootMessage(kSystemDrive);
                return check;
            }
            if (output.problem == OutputProblem::NotAFile) {
                check.warning = notAFileMessage(output.path);
                return check;
            }
            check.buildSummary = true;
            break;
        }
        case WizardPage::Page1:
        case WizardPage::Page5:
            break;
    }
    // Every early return leaves allowed false, so a warning always keeps the page.
    check.allowed = true;
    return check;
}

FocusTarget WizardFlow::focusOnArrival(WizardPage page, bool dataSelected)
{
    return page == WizardPage::Page2 && !dataSelected ? FocusTarget::DataSelectButton
                                                      : FocusTarget::None;
}

}  // namespace rendo
