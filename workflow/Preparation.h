#pragma once

#include "Wizard.h"

#include <cstdint>
#include <string>

namespace sonaris {

// Window timers by number, as the pages start and stop them.
class Timers {
public:
    virtual ~Timers() = default;
    // Starts timer `id` with the period; returns the number the system gave,
    // which is `id` on success.
    virtual int StartTimer(int id, int milliseconds) = 0;
    virtual void KillTimer(int id) = 0;
};

// What the data preparation asks of the page of step 3.
class PreparationView {
public:
    virtual ~PreparationView() = default;
    virtual void CreatePhaseLists() = 0;
    // Adds text `phaseText` to the left list and `resultText` to the right
    // list, both at `index`.
    virtual void AddPhaseEntry(int index, int phaseText, int resultText) = 0;
    virtual void DestroyPhaseLists() = 0;
    // Shows the two sliders with the range 0 … `seconds`, their tick spacing
    // and positions, and the total and selected durations in seconds.
    virtual void SetUpTrimmingView(uint32_t seconds, uint32_t tickSpacing, uint32_t beginPosition,
                                   uint32_t endPosition, uint32_t selectedSeconds) = 0;
};

// Turns the source of the current pass of step 3, one phase per tick of the
// one-shot timer 7, into the prepared 8 kHz mono file (_temp_res1.wav or
// _temp_res2.wav), then sets up the trimming view. The timer only paces the
// phases for the window; a caller without a window may tick back to back.
class Preparation {
public:
    static constexpr int TimerId = 7;
    static constexpr int PhaseDelayMs = 100;
    static constexpr int FinalDelayMs = 2000;
    static constexpr int Finished = 10;
    static constexpr int FinalPhase = 9;

    Preparation(Wizard& wizard, PreparationView& view, Timers& timers)
        : wizard_(wizard), view_(view), timers_(timers)
    {
    }

    // Run once when the page of step 3 opens.
    void Start();
    // Run on each expiry of timer 7.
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
    Outcome RunOperation(const char* logName, const char* outputName, int (*operation)(WaveFile&, const std::string&));
    Outcome Fail(const std::string& text);
    Outcome FinishPreparation();
    bool InSecondPass() const;
    // Arms timer 7 for the next phase; false (logged) when it cannot be started.
    bool ArmTimer(int milliseconds);

    Wizard& wizard_;
    PreparationView& view_;
    Timers& timers_;
};

} // namespace sonaris
