#pragma once

#include "PhasePlan.h"
#include "Wizard.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sonaris {

// What the data preparation asks of the page of step 3.
class PreparationView {
public:
    virtual ~PreparationView() = default;
    virtual void CreatePhaseLists() = 0;
    // Adds text `phaseText` to the left list and `resultText` to the right
    // list, both at `index`.
    virtual void AddPhaseEntry(int index, TextId phaseText, TextId resultText) = 0;
    virtual void DestroyPhaseLists() = 0;
    // Shows the two sliders with the range 0 … `seconds`, their tick spacing
    // and positions, and the total and selected durations in seconds.
    virtual void SetUpTrimmingView(uint32_t seconds, uint32_t tickSpacing, uint32_t beginPosition, uint32_t endPosition,
                                   uint32_t selectedSeconds) = 0;
};

// Turns the source of the current pass of step 3, one phase per tick of the
// page's one-shot timer (number 7), into the prepared 8 kHz mono file (_temp_res1.wav or
// _temp_res2.wav), then sets up the trimming view. The timer only paces the
// phases for the window; a caller without a window may tick back to back.
class Preparation {
public:
    static constexpr int TimerId = 7;
    static constexpr int PhaseDelayMs = 100;
    static constexpr int FinalDelayMs = 2000;
    static constexpr int Finished = 10;
    static constexpr int FinalPhase = 9;

    Preparation(Wizard& wizard, PreparationView& view, std::unique_ptr<Timer> timer)
        : wizard_(wizard), view_(view), timer_(std::move(timer))
    {
    }

    // Run once when the page of the trimming step opens.
    void Start();
    // Run on each expiry of the timer.
    void Tick();

    bool IsFinished() const { return phase == Finished; }

    // The page's fields of the preparation and the trimming view.
    int phase = 0;
    std::string workFile;
    std::string sourceFile;
    uint32_t selBegin = 0;
    uint32_t selEnd = 0;
    uint32_t selLength = 0;
    uint32_t maxSelection = 0;
    uint32_t totalBytes = 0;
    int listCount = 0;

private:
    enum class Outcome { Passed, Skipped, Failed };

    Outcome RunPhase();
    void CopyWithoutExtraFilter();
    Outcome RunOperation(const char* logName, const char* outputName, int (*operation)(WaveFile&, const std::string&));
    Outcome Fail(const std::string& text);
    Outcome FinishPreparation();
    bool InSecondPass() const;
    // The channel of the source this pass prepares.
    Channel& PassChannel();
    // Arms the timer for the next phase; false (logged) when it cannot be started.
    bool ArmTimer(int milliseconds);

    Wizard& wizard_;
    PreparationView& view_;
    std::unique_ptr<Timer> timer_;
    // The phases this pass runs, from its source.
    std::optional<PhasePlan> plan_;
};

} // namespace sonaris
