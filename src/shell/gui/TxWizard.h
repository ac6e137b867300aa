#pragma once

#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "shell/core/WizardNavigation.h"

class QPushButton;

namespace rendo::gui {

// A page stack that steps like a wizard: it drives the Next/Finish and the
// Back button, asks its owner before a Next step and tells it of Finish.
class TxWizard : public QStackedWidget {
    Q_OBJECT

public:
    explicit TxWizard(QWidget* parent = nullptr);

    // Pages are added before the buttons are assigned and removed before the
    // first step.
    void addWizardPage(QWidget* page, const QString& name);
    void removeWizardPage(const QString& name);
    QString currentPageName() const;
    QStringList pageNames() const { return m_names; }

    void setNextButton(QPushButton* button);
    void setBackButton(QPushButton* button);

    // Asked before a Next step; answers whether the page may be left.
    std::function<bool()> onNextClicking;

    void nextClicked();
    void backClicked();

signals:
    // After a Next step, or Finish with finalState true.
    void nextClick(bool finalState);
    void backClick();
    void wizardPageChanged();

private:
    void showStep();

    std::unique_ptr<WizardNavigation> m_navigation;
    QStringList m_names;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_backButton = nullptr;
};

}  // namespace rendo::gui
