#include "HeadlessWizard.h"

#include <algorithm>

namespace sonaris {

HeadlessWizard::HeadlessWizard(ConversionState& state) : wizard_(state, *this), sequence_(wizard_, *this) {}

HeadlessWizard::~HeadlessWizard()
{
    // Closing the window destroys the open pages without running any job.
    for (int step = 1; step <= 5; ++step)
        ClosePage(step);
}

void HeadlessWizard::Start()
{
    wizard_.SetNavigation(Nav::None);
    wizard_.log().Write("StepInfo", "Dialog entered");
    wizard_.ShowStep();
    OpenPage(1);
    // The main window's texts: the idle status and the buttons applied again.
    wizard_.ShowStatus(Status::Idle);
    wizard_.SetNavigation(wizard_.navigationCode());
}

void HeadlessWizard::OpenPage(int step)
{
    switch (step) {
    case 1: step1_ = std::make_unique<Step1Page>(wizard_); break;
    case 2: step2_ = std::make_unique<Step2Page>(wizard_); break;
    case 3: step3_ = std::make_unique<Step3Page>(wizard_, *this, *this); break;
    case 4: step4_ = std::make_unique<Step4Page>(wizard_, *this); break;
    case 5: step5_ = std::make_unique<Step5Page>(wizard_); break;
    default: break;
    }
}

void HeadlessWizard::ClosePage(int step)
{
    // A page's timers die with its window.
    if (step == 3 && step3_)
        KillTimer(Preparation::TimerId);
    if (step == 4 && step4_)
        KillTimer(Step4Page::TimerId);
    switch (step) {
    case 1: step1_.reset(); break;
    case 2: step2_.reset(); break;
    case 3: step3_.reset(); break;
    case 4: step4_.reset(); break;
    case 5: step5_.reset(); break;
    default: break;
    }
}

void HeadlessWizard::RunTimers()
{
    while (!pendingTimers_.empty()) {
        const int id = pendingTimers_.front();
        pendingTimers_.erase(pendingTimers_.begin());
        if (id == Preparation::TimerId && step3_)
            step3_->OnTimer();
        else if (id == Step4Page::TimerId && step4_)
            step4_->OnTimer();
    }
}

bool HeadlessWizard::ChooseSourceFile(int source, const std::optional<std::string>& path)
{
    if (!step2_)
        return false;
    step2_->BeginChooseFile(source);
    return step2_->EndChooseFile(source, path);
}

void HeadlessWizard::SetSelection(uint32_t beginSeconds, uint32_t endSeconds)
{
    if (!step3_)
        return;
    auto show = [this](const SliderSelection& s) {
        beginPosition = s.begin;
        endPosition = s.end;
        selectedSeconds = s.length / BytesPerSecond;
    };
    show(step3_->MoveBeginSlider(std::min(beginSeconds, sliderRange), endPosition));
    show(step3_->MoveEndSlider(beginPosition, std::min(endSeconds, sliderRange)));
}

void HeadlessWizard::ChooseOutputFile(const std::optional<std::string>& path)
{
    if (!step5_)
        return;
    step5_->BeginChooseOutputFile();
    step5_->EndChooseOutputFile(path);
}

void HeadlessWizard::CutSelection(bool first)
{
    if (step3_)
        step3_->CutSelection(first);
}

bool HeadlessWizard::SetLevelChannel1(const std::string& dest)
{
    return step4_ && step4_->SetLevelChannel1(dest);
}

bool HeadlessWizard::SetLevelChannel2(const std::string& dest)
{
    return step4_ && step4_->SetLevelChannel2(dest);
}

bool HeadlessWizard::MixChannels(const std::string& dest) { return step4_ && step4_->MixChannels(dest); }

void HeadlessWizard::GenerateOutput()
{
    if (step5_)
        step5_->GenerateOutput();
}

int HeadlessWizard::StartTimer(int id, int milliseconds)
{
    timerStarts.emplace_back(id, milliseconds);
    if (std::find(brokenTimers.begin(), brokenTimers.end(), id) != brokenTimers.end())
        return 0;
    if (std::find(pendingTimers_.begin(), pendingTimers_.end(), id) == pendingTimers_.end())
        pendingTimers_.push_back(id);
    return id;
}

void HeadlessWizard::KillTimer(int id) { std::erase(pendingTimers_, id); }

void HeadlessWizard::CreatePhaseLists()
{
    phaseListsShown = true;
    phaseEntries.clear();
}

void HeadlessWizard::AddPhaseEntry(int, int phaseText, int) { phaseEntries.push_back(phaseText); }

void HeadlessWizard::DestroyPhaseLists() { phaseListsShown = false; }

void HeadlessWizard::SetUpTrimmingView(uint32_t seconds, uint32_t spacing, uint32_t begin, uint32_t end,
                                       uint32_t selected)
{
    sliderRange = seconds;
    tickSpacing = spacing;
    beginPosition = begin;
    endPosition = end;
    selectedSeconds = selected;
}

} // namespace sonaris
