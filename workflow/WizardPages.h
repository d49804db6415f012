#pragma once

#include "Step1Page.h"
#include "Step2Page.h"
#include "Step3Page.h"
#include "Step4Page.h"
#include "Step5Page.h"
#include "WizardSequence.h"

#include <memory>

namespace sonaris {

// What a window supplies for its pages: a widget per page (created before the
// page's model, so the preparation can show its progress from the start, and
// deleted after it), the trimming page's view and the pages' timers.
class PageViews : public TimerFactory {
public:
    virtual void CreatePageView(Step step) = 0;
    // The model of `step` is gone; its widget may be deleted now or later.
    virtual void DestroyPageView(Step step) = 0;
    // Makes the page of `step` the active window, shows it and fills its
    // controls from its model.
    virtual void ActivatePageView(Step step) = 0;
    // The view of the open trimming page.
    virtual PreparationView& preparationView() = 0;
};

// The models of the wizard's pages, one at a time: which page gets which
// arguments, and which timer dies with which page. A window and the headless
// wizard both host their pages through it.
class WizardPages : public PageHost {
public:
    WizardPages(Wizard& wizard, PageViews& views) : wizard_(wizard), views_(views) { }
    ~WizardPages() override;
    WizardPages(const WizardPages&) = delete;
    WizardPages& operator=(const WizardPages&) = delete;

    void OpenPage(Step step) override;
    void ClosePage(Step step) override;
    void ActivatePage(Step step) override { views_.ActivatePageView(step); }
    Step5Page* outputPage() override { return step5_.get(); }

    // Closes every open page without running a job, as closing the window does.
    void CloseAll();

    Step1Page* step1() { return step1_.get(); }
    Step2Page* step2() { return step2_.get(); }
    Step3Page* step3() { return step3_.get(); }
    Step4Page* step4() { return step4_.get(); }
    Step5Page* step5() { return step5_.get(); }

private:
    Wizard& wizard_;
    PageViews& views_;
    std::unique_ptr<Step1Page> step1_;
    std::unique_ptr<Step2Page> step2_;
    std::unique_ptr<Step3Page> step3_;
    std::unique_ptr<Step4Page> step4_;
    std::unique_ptr<Step5Page> step5_;
};

} // namespace sonaris
