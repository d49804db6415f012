#include "WizardDriver.h"

#include "HeadlessWizard.h"
#include "SelectionRules.h"
#include "TargetFacts.h"

#include <optional>
#include <utility>
#include <vector>

namespace sonaris {

std::string_view PhaseName(int statusText)
{
    static constexpr std::string_view kPhases[] = {
        "removing extra chunks", // 10113
        "mixing down to mono",   "DC correction and level",  "pre-filtering",
        "rate conversion 12/11", "rate conversion to 8 kHz", "post-filtering",
        "extra filtering",
        "normalising", // 10121
    };
    const int first = TextNumber(Status::FirstPhase);
    if (statusText >= first && statusText < first + 9)
        return kPhases[statusText - first];
    if (statusText == TextNumber(Status::Cutting))
        return "cutting";
    return {};
}

namespace {

// The headless wizard, telling which preparation phase starts as its status
// line would show it.
class ObservedWizard : public HeadlessWizard {
public:
    ObservedWizard(ConversionState& state, std::function<void(TextId)> onStatus)
        : HeadlessWizard(state), onStatus_(std::move(onStatus))
    {
    }
    void ShowStatus(TextId text) override
    {
        HeadlessWizard::ShowStatus(text);
        if (onStatus_)
            onStatus_(text);
    }

private:
    std::function<void(TextId)> onStatus_;
};

class Driver {
public:
    Driver(const std::string& programDir, const Job& job, const OutputEnvironment& environment,
           const ConversionWording& wording, const StageProgress& progress)
        : job_(job), environment_(environment), wording_(wording), progress_(progress)
    {
        state_.programDir = programDir;
        logPath_ = programDir + LogFileName;
        // No sound output: the pages open no player panel.
        state_.playbackAvailable = false;
        state_.lunEnabled = FactsOf(job.target).needsLunSetting;
        // Error lines are kept as they are written, so a failed step names
        // its reason without reading the log again.
        state_.logFile.SetListener([this](std::string_view, std::string_view text, bool error) {
            if (error)
                errors_.emplace_back(lines_, std::string(text));
            ++lines_;
        });
    }

    ConversionOutcome Run(const std::string& source1, const std::string& source2, const std::string& outputFile)
    {
        if (!state_.logFile.Create(logPath_)) {
            outcome_.file = state_.programDir;
            return Failure(FailureKind::NoLog);
        }
        ObservedWizard wizard(state_, [this](TextId status) { OnStatus(status); });
        if (!ChooseTargetAndRecordings(wizard, source1, source2) || !PrepareAndTrim(wizard) ||
            !SetLevelsAndMix(wizard) || !WriteOutput(wizard, outputFile))
            return outcome_;
        Report(Stage::Writing, 1, "done");
        outcome_.ok = true;
        outcome_.lengthBytes = section1_.length();
        return outcome_;
    }

private:
    bool two() const { return job_.channel2.has_value(); }

    // Steps 1 and 2: the target, and the recordings, each checked at once.
    bool ChooseTargetAndRecordings(HeadlessWizard& wizard, const std::string& source1, const std::string& source2)
    {
        wizard.Start();
        if (!wizard.step1()->ChooseTarget(job_.target))
            return Fail(FailureKind::TargetRefused);
        wizard.Next();
        two() ? wizard.step2()->SelectTwoSources() : wizard.step2()->SelectOneSource();
        mark_ = lines_;
        if (!wizard.ChooseSourceFile(1, source1))
            return Fail(FailureKind::SourceRefused, 1);
        mark_ = lines_;
        if (two() && !wizard.ChooseSourceFile(2, source2))
            return Fail(FailureKind::SourceRefused, 2);
        return true;
    }

    // Step 3, once per recording: the preparation, then the section, set as
    // the sliders store it; channel 2's section and delay must fit channel 1.
    bool PrepareAndTrim(HeadlessWizard& wizard)
    {
        if (!Prepare(wizard, Stage::Preparing1, 1))
            return false;
        std::optional<Refusal> why;
        const auto section1 =
            ChannelOneSection(job_.channel1.selection, wizard.step3()->preparation.totalBytes, job_.target, why);
        if (!section1)
            return Refuse(*why);
        section1_ = *section1;
        state_.channels[0].selBegin = section1_.begin;
        state_.channels[0].selEnd = section1_.end;
        if (!two())
            return true;

        if (!Prepare(wizard, Stage::Preparing2, 2))
            return false;
        const auto section2 = ChannelTwoSection(job_.channel2->selection, wizard.step3()->preparation.totalBytes,
                                                section1_.length(), job_.delay2, why);
        if (!section2)
            return Refuse(*why);
        section2_ = *section2;
        // A delay in whole seconds is the levels page's to judge, in step 4.
        if (!InWholeSeconds(job_.delay2) && !DelayFits(job_.delay2, section1_.length(), section2_.length(), why))
            return Refuse(*why);
        state_.channels[1].selBegin = section2_.begin;
        state_.channels[1].selEnd = section2_.end;
        return true;
    }

    // The delay as the user gives it in step 4: whole seconds typed into the
    // delay field, whose page refuses what it finds too long (with the
    // longest it takes); any other as the player panel sets it, its fit
    // checked in step 3. Channel 2 running past the end of channel 1 is cut
    // off there, which the user is told.
    bool SetDelay(HeadlessWizard& wizard)
    {
        const uint32_t delay = job_.delay2;
        if (delay == 0 || !InWholeSeconds(delay)) {
            Step4Page::StoreDelay(wizard.wizard(), wizard.step4(), delay, {});
        } else {
            const auto seconds = static_cast<int32_t>(delay / BytesPerSecond);
            // The page refuses what its rule refuses; the rule says why.
            if (!wizard.step4()->ChangeDelay(seconds)) {
                if (const auto refusal = DelayFieldRefusal(delay, section1_.length(), section2_.length()))
                    return Refuse(*refusal);
                return Fail(FailureKind::LevelFailed);
            }
        }
        if (const auto cutOff = CutOffAt(delay, section1_.length(), section2_.length())) {
            outcome_.cutOff = cutOff;
            if (std::string notice = wording_.Notice(*cutOff); !notice.empty())
                outcome_.notices.push_back(std::move(notice));
        }
        return true;
    }

    // Leaving step 3 cuts the sections; step 4 takes the levels, the
    // reduction and the delay; leaving it sets the levels and mixes.
    bool SetLevelsAndMix(HeadlessWizard& wizard)
    {
        mark_ = lines_;
        Report(Stage::Cutting, 0, PhaseName(TextNumber(Status::Cutting)));
        wizard.Next();
        wizard.RunTimers();
        // The cut reports a failure only in the log; step 4 opens regardless.
        if (!FirstErrorSince(mark_).empty() || !wizard.step4() || !wizard.step4()->sectionsOpen)
            return Fail(FailureKind::CutFailed);
        wizard.step4()->MoveLevel1(LevelStep(job_.channel1.levelDb));
        if (two()) {
            wizard.step4()->MoveLevel2(LevelStep(job_.channel2->levelDb));
            wizard.step4()->ChangeReduction(ReductionEntry(job_.reductionPercent));
            if (!SetDelay(wizard))
                return false;
        }
        Report(Stage::Mixing, 0, two() ? "mixing" : "setting the level");
        mark_ = lines_;
        wizard.Next();
        if (state_.step != Step::Output || !wizard.step5())
            return Fail(FailureKind::LevelFailed);
        return true;
    }

    // Step 5: the output file, and Ready.
    bool WriteOutput(HeadlessWizard& wizard, const std::string& outputFile)
    {
        Report(Stage::Writing, 0, "writing");
        wizard.ChooseOutputFile(outputFile);
        wizard.step5()->environment = environment_;
        mark_ = lines_;
        wizard.Next();
        if (!state_.outputWritten)
            return Fail(FailureKind::OutputFailed);
        return true;
    }

    // Into a pass of step 3 and through its preparation.
    bool Prepare(HeadlessWizard& wizard, Stage stage, int channel)
    {
        mark_ = lines_;
        stage_ = stage;
        Report(stage, 0, "preparing");
        wizard.Next();
        wizard.RunTimers();
        stage_.reset();
        if (!wizard.step3() || !wizard.step3()->preparation.IsFinished())
            return Fail(FailureKind::PreparationFailed, channel);
        Report(stage, 1, "prepared");
        return true;
    }

    // The status line names each preparation phase as it starts. (The cut
    // of source 1 also shows a status, on the way into the second pass; the
    // cut is reported once, before step 4.)
    void OnStatus(TextId status)
    {
        const std::string_view name = PhaseName(TextNumber(status));
        if (stage_ && !name.empty() && status != Status::Cutting)
            Report(*stage_, (TextNumber(status) - TextNumber(Status::FirstPhase)) / 9.0, name);
    }

    void Report(Stage stage, double within, std::string_view doing)
    {
        if (progress_)
            progress_(stage, within, doing);
    }

    // The text of the first error line from line `first` on; empty when none.
    std::string FirstErrorSince(size_t first) const
    {
        for (const auto& [line, text] : errors_)
            if (line >= first)
                return text;
        return {};
    }

    // A failure of the step begun at line `mark_`, with the log's message.
    bool Fail(FailureKind kind, int channel = 0)
    {
        outcome_.channel = channel;
        outcome_.libraryMessage = FirstErrorSince(mark_);
        Failure(kind);
        return false;
    }

    bool Refuse(const Refusal& refusal)
    {
        outcome_.refusal = refusal;
        outcome_.channel = refusal.channel;
        Failure(FailureKind::Refused);
        return false;
    }

    const ConversionOutcome& Failure(FailureKind kind)
    {
        outcome_.ok = false;
        outcome_.kind = kind;
        outcome_.text = wording_.Failure(outcome_, job_);
        return outcome_;
    }

    const Job& job_;
    const OutputEnvironment& environment_;
    const ConversionWording& wording_;
    const StageProgress& progress_;
    ConversionState state_;
    std::string logPath_;
    size_t mark_ = 0;
    size_t lines_ = 0;
    std::vector<std::pair<size_t, std::string>> errors_;
    std::optional<Stage> stage_;
    ByteRange section1_;
    ByteRange section2_;
    ConversionOutcome outcome_;
};

} // namespace

ConversionOutcome DriveWizard(const std::string& programDir, const Job& job, const std::string& source1,
                              const std::string& source2, const std::string& outputFile,
                              const OutputEnvironment& environment, const ConversionWording& wording,
                              const StageProgress& progress)
{
    return Driver(programDir, job, environment, wording, progress).Run(source1, source2, outputFile);
}

} // namespace sonaris
