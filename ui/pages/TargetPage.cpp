/*
 * Builds one radio button per target type and passes a click on to the first step's workflow page.
 * A button's index ties everything together: its object name, its text number and, plus one, both
 * its group id and its TargetType. Refresh() goes the other way and selects the button that
 * matches the wizard's state, without going through Choose().
 */
#include "TargetPage.h"

#include "ui/app/AccessibleControls.h"
#include "ui/app/DialogUnits.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sonaris {

namespace {
constexpr TextId kFirstTargetText{10080}; // MOH; KOR, KOR HQ and LUN follow
constexpr const char* kNames[] = {"mohButton", "korButton", "korHqButton", "lunButton"};
} // namespace

TargetPage::TargetPage(QWidget* parent, Wizard& wizard, WizardPages& pages, QPushButton& forwardButton)
    : PageWidget(parent, wizard, pages), forwardButton_(forwardButton), group_(new QButtonGroup(this))
{
    const DialogUnits units(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(units.x(18), units.y(15), units.x(7), units.y(7));
    layout->setSpacing(units.y(3));
    for (size_t index = 0; index < targetButtons_.size(); ++index) {
        auto* button = new QRadioButton(this);
        button->setObjectName(QString::fromLatin1(kNames[index]));
        button->setMinimumHeight(units.y(15));
        ClickOnToggleAction(button);
        const auto target = static_cast<TargetType>(index + 1);
        // Ids start at 1, as the target numbers do, so Refresh() can compare them directly: index
        // 2, korHqButton, gets id 3.
        group_->addButton(button, static_cast<int>(index + 1));
        // A click acts only when it left its button selected.
        connect(button, &QRadioButton::clicked, this, [this, button, target] {
            if (group_->checkedButton() == button)
                Choose(target);
        });
        layout->addWidget(button);
        targetButtons_[index] = button;
    }
    layout->addStretch(1);
    targetButtons_[3]->setVisible(wizard.state.lunEnabled);
}

void TargetPage::Choose(TargetType target)
{
    Step1Page* page = pages_.step1();
    if (!page)
        return;
    // ChooseTarget() decides whether the choice holds; only then does the focus move to the
    // forward button.
    if (page->ChooseTarget(target))
        forwardButton_.setFocus();
}

void TargetPage::ReloadTexts()
{
    // Text numbers run in button order: index 3, lunButton, takes 10080 + 3 = 10083.
    for (size_t index = 0; index < targetButtons_.size(); ++index)
        targetButtons_[index]->setText(texts_.Get(Text(TextNumber(kFirstTargetText) + static_cast<int>(index))));
    targetButtons_[3]->setVisible(wizard_.state.lunEnabled);
    UpdateAccessKeys();
}

void TargetPage::Refresh()
{
    // The target chosen before stays selected.
    const uint32_t chosen = TargetNumber(wizard_.state.targetType);
    // Any other number, such as 0, leaves the buttons as they are.
    if (chosen >= 1 && chosen <= targetButtons_.size()) {
        const QSignalBlocker blocker(group_);
        for (QRadioButton* button : targetButtons_) {
            const QSignalBlocker buttonBlocker(button);
            button->setChecked(group_->id(button) == static_cast<int>(chosen));
        }
    }
}

} // namespace sonaris
