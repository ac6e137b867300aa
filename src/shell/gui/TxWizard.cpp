/*
 * Keeps the page widgets in the stack and their names in a parallel list, while WizardNavigation
 * holds the step position and the button captions. Each click asks the navigation first; showStep
 * then mirrors its state onto the stack and the buttons before any signal is emitted, so listeners
 * see the new page.
 */
#include "shell/gui/TxWizard.h"

#include <QPushButton>

namespace rendo::gui {

TxWizard::TxWizard(QWidget* parent)
    : QStackedWidget(parent), m_navigation(std::make_unique<WizardNavigation>(0))
{
}

void TxWizard::addWizardPage(QWidget* page, const QString& name)
{
    page->setObjectName(name);
    addWidget(page);
    m_names.append(name);
    // The navigation is rebuilt for the new count, which drops any step position, so all pages are
    // added before stepping.
    m_navigation = std::make_unique<WizardNavigation>(static_cast<int>(m_names.size()));
}

void TxWizard::removeWizardPage(const QString& name)
{
    const auto index = m_names.indexOf(name);
    // An unknown name is ignored; a known page is taken out of the stack but not deleted.
    if (index < 0) {
        return;
    }
    QWidget* page = widget(static_cast<int>(index));
    removeWidget(page);
    page->hide();
    m_names.removeAt(index);
    m_navigation->removePage(static_cast<int>(index));
}

QString TxWizard::currentPageName() const
{
    const int index = m_navigation->currentIndex();
    return index < m_names.size() ? m_names.at(index) : QString();
}

void TxWizard::setNextButton(QPushButton* button)
{
    m_nextButton = button;
    connect(button, &QPushButton::clicked, this, &TxWizard::nextClicked);
    button->setText(QString::fromUtf8(m_navigation->nextCaption()));
}

void TxWizard::setBackButton(QPushButton* button)
{
    m_backButton = button;
    connect(button, &QPushButton::clicked, this, &TxWizard::backClicked);
    button->setText(QString::fromUtf8(kBackButtonCap));
    button->hide();
}

void TxWizard::showStep()
{
    setCurrentIndex(m_navigation->currentIndex());
    if (m_nextButton != nullptr) {
        m_nextButton->setText(QString::fromUtf8(m_navigation->nextCaption()));
    }
    if (m_backButton != nullptr) {
        m_backButton->setVisible(m_navigation->backVisible());
    }
}

void TxWizard::nextClicked()
{
    // Without a handler the page may always be left.
    const bool allowChange = !onNextClicking || onNextClicking();
    const WizardNavigation::NextStep step = m_navigation->next(allowChange);
    // When the navigation takes no step, nothing is shown or emitted.
    if (!step.done) {
        return;
    }
    showStep();
    if (step.pageChanged) {
        emit wizardPageChanged();
    }
    emit nextClick(step.finalState);
}

void TxWizard::backClicked()
{
    const bool changed = m_navigation->back();
    showStep();
    if (changed) {
        emit wizardPageChanged();
    }
    emit backClick();
}

}  // namespace rendo::gui
