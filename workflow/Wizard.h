#pragma once

#include "ConversionState.h"

#include <cstdint>
#include <string>

namespace sonaris {

// Navigation codes: which of Back and Next/Ready may be used.
namespace Nav {
inline constexpr uint32_t BackDisabled = 0x01;
inline constexpr uint32_t BackEnabled = 0x02;
inline constexpr uint32_t NextDisabled = 0x04;
inline constexpr uint32_t NextEnabled = 0x08;
inline constexpr uint32_t ReadyDisabled = 0x10;
inline constexpr uint32_t ReadyEnabled = 0x20;

inline constexpr uint32_t None = 5;       // Next 0, Back 0
inline constexpr uint32_t BackOnly = 6;   // Next 0, Back 1
inline constexpr uint32_t NextOnly = 9;   // Next 1, Back 0
inline constexpr uint32_t Both = 10;      // Next 1, Back 1
inline constexpr uint32_t Locked = 17;    // Ready 0, Back 0
inline constexpr uint32_t ReadyBack = 18; // Ready 0, Back 1
inline constexpr uint32_t ReadyBoth = 34; // Ready 1, Back 1
} // namespace Nav

// How the two buttons look for a navigation code.
struct NavigationButtons {
    bool backEnabled = false;
    bool forwardIsReady = false;
    bool forwardEnabled = false;

    static NavigationButtons For(uint32_t code);
    bool operator==(const NavigationButtons&) const = default;
};

// Text numbers that the workflow puts on the status line.
namespace Status {
inline constexpr int Empty = 0;
inline constexpr int Idle = 10009;
inline constexpr int Testing = 10100;
inline constexpr int Refused = 10101;
inline constexpr int Failure = 10112;
inline constexpr int FirstPhase = 10113; // label of preparation phase 0; phase n is 10113 + n
inline constexpr int Cutting = 10126;
} // namespace Status

// The main window as the workflow sees it: its buttons, its status line, the
// step header's title, the cursor, message boxes and the player panel of the
// open page. The window side shows; the workflow decides.
class MainWindow {
public:
    virtual ~MainWindow() = default;
    virtual void ShowButtons(const NavigationButtons& buttons) = 0;
    // Shows text `number` on the status line; 0 empties it.
    virtual void ShowStatus(int number) = 0;
    // Shows text `number` as the title of the step header.
    virtual void ShowStepTitle(int number) = 0;
    virtual void SetWaitCursor(bool wait) = 0;
    // A warning box with text `number` and an OK button; returns when closed.
    virtual void ShowWarningBox(int number) = 0;
    // A box saying that a value may be at most `maximum`: text `number`
    // followed by "= maximum", or "Value error: max %d" without that text.
    virtual void ShowLimitBox(int number, int maximum) = 0;
    // Sets the caption of the close button to text `number`.
    virtual void ShowCloseButton(int number) = 0;
    // Creates the player panel on the open page of step 3 or 4.
    virtual void OpenPlayerPanel() = 0;
    // Stops and destroys the player panel when one is open.
    virtual void ClosePlayerPanel() = 0;
};

// A page of the wizard; the state points to the open ones.
class WizardPage {
public:
    virtual ~WizardPage() = default;
};

// The playback panel as the pages see it.
class PlayerPanel {
public:
    enum PlayState { Idle = 0, Playing = 1, Paused = 2, Failed = 3 };
    virtual ~PlayerPanel() = default;
    virtual PlayState playState() const = 0;
    virtual void StopPlayback(bool quiet) = 0;
};

// What every page and job reaches: the state with its log, and the main
// window's buttons and status line.
class Wizard {
public:
    Wizard(ConversionState& state, MainWindow& window) : state(state), window(window) {}

    ConversionState& state;
    MainWindow& window;

    ProgramLog& log() { return state.logFile; }

    // Applies a navigation code to the buttons and logs it.
    void SetNavigation(uint32_t code);
    uint32_t navigationCode() const { return navigationCode_; }
    void ShowStatus(int number) { window.ShowStatus(number); }
    // The step header: logs the request and shows the title of the step.
    void ShowStep();
    // Stops a preview before the user changes what it plays.
    void StopPreview();

private:
    uint32_t navigationCode_ = 0;
};

// Title text of the step header for a state, or 0 once Ready was pressed.
int StepTitleText(const ConversionState& state);

} // namespace sonaris
