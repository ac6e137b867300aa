#pragma once

#include <string>

namespace rendo {

inline constexpr const char* kNextButtonCap = "次へ(&N) >";
inline constexpr const char* kNextButtonFinCap = "完了(&F)";
inline constexpr const char* kBackButtonCap = "< 戻る(&B)";

// The stepping of the wizard control over a number of pages: which page is
// current, the Next button's caption and whether Back shows. The window asks
// its owner before a Next step and maps the answers to its widgets.
class WizardNavigation {
public:
    explicit WizardNavigation(int pageCount);

    int pageCount() const { return m_pageCount; }
    int currentIndex() const { return m_index; }
    bool onLastPage() const { return m_index + 1 == m_pageCount; }
    const std::string& nextCaption() const { return m_nextCaption; }
    bool backVisible() const { return m_backVisible; }

    // Before the first step only: the page at index leaves the set.
    void removePage(int index);

    struct NextStep {
        // The step took place (or Finish was pressed).
        bool done = false;
        // Finish: the current page was the last one; no page change.
        bool finalState = false;
        bool pageChanged = false;
    };
    // A Next click after the owner answered allowChange.
    NextStep next(bool allowChange);
    // A Back click; true when the page changed.
    bool back();

private:
    int m_pageCount;
    int m_index = 0;
    std::string m_nextCaption;
    bool m_backVisible = false;
};

}  // namespace rendo
