/*
 * Keeps each page's model paired with its widget in the window. Opening creates the widget first
 * and the model second, and closing takes them down in reverse, so a model can count on its view
 * for its whole life. The close path does nothing for a step that has no open page.
 */
#include "WizardPages.h"

namespace sonaris {

// Calls back into views_ for a page still open, so the object behind that reference must outlive
// this one.
WizardPages::~WizardPages() { CloseAll(); }

void WizardPages::CloseAll()
{
    for (Step step : {Step::Target, Step::Sources, Step::Trim, Step::Levels, Step::Output})
        ClosePage(step);
}

void WizardPages::OpenPage(Step step)
{
    views_.CreatePageView(step);
    switch (step) {
    case Step::Target: step1_ = std::make_unique<Step1Page>(wizard_); break;
    case Step::Sources: step2_ = std::make_unique<Step2Page>(wizard_); break;
    case Step::Trim:
        // The callback looks up step3_ at each tick instead of holding the page, since the pointer
        // is assigned only after the constructor returns and reset() nulls it before deleting.
        step3_ = std::make_unique<Step3Page>(wizard_, views_.preparationView(),
                                             views_.CreateTimer(Preparation::TimerId, [this] {
                                                 if (step3_)
                                                     step3_->OnTimer();
                                             }));
        break;
    case Step::Levels:
        step4_ = std::make_unique<Step4Page>(wizard_, views_.CreateTimer(Step4Page::TimerId, [this] {
            if (step4_)
                step4_->OnTimer();
        }));
        break;
    case Step::Output: step5_ = std::make_unique<Step5Page>(wizard_); break;
    case Step::None:
    case Step::Written: break;
    }
}

void WizardPages::ClosePage(Step step)
{
    // A page's timer is its member and dies with it.
    bool closed = false;
    // Notes whether a page was there before the reset, so closing a step twice destroys its view
    // once.
    auto close = [&closed](auto& page) {
        closed = page != nullptr;
        page.reset();
    };
    switch (step) {
    case Step::Target: close(step1_); break;
    case Step::Sources: close(step2_); break;
    case Step::Trim: close(step3_); break;
    case Step::Levels: close(step4_); break;
    case Step::Output: close(step5_); break;
    case Step::None:
    case Step::Written: break;
    }
    if (closed)
        views_.DestroyPageView(step);
}

} // namespace sonaris
