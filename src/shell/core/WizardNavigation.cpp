/*
 * Steps a page index through the wizard's pages and keeps the Next caption and Back visibility in
 * line with it; reaching the last page, or a one-page wizard, sets the finish caption, and any
 * Back step restores the plain one.
 */
#include "shell/core/WizardNavigation.h"

namespace rendo {

WizardNavigation::WizardNavigation(int pageCount)
    : m_pageCount(pageCount), m_nextCaption(pageCount == 1 ? kNextButtonFinCap : kNextButtonCap)
{
}

void WizardNavigation::removePage(int index)
{
    if (index < 0 || index >= m_pageCount) {
        return;
    }
    --m_pageCount;
    // With three pages at index 2, removing any page leaves two and moves the index to 1, the new
    // last page.
    if (m_index >= m_pageCount && m_index > 0) {
        --m_index;
    }
}

WizardNavigation::NextStep WizardNavigation::next(bool allowChange)
{
    NextStep step;
    if (!allowChange) {
        return step;
    }
    step.done = true;
    if (m_pageCount <= 1 || onLastPage()) {
        step.finalState = true;
    } else {
        ++m_index;
        step.pageChanged = true;
        m_backVisible = true;
    }
    if (onLastPage()) {
        m_nextCaption = kNextButtonFinCap;
    }
    return step;
}

bool WizardNavigation::back()
{
    if (m_pageCount <= 1 || m_index == 0) {
        m_backVisible = false;
        return false;
    }
    --m_index;
    m_nextCaption = kNextButtonCap;
    if (m_index == 0) {
        m_backVisible = false;
    }
    return true;
}

}  // namespace rendo
