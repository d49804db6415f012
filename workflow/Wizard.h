#pragma once

#include "ConversionState.h"
#include "RecordingDecoder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

// The number of a text in the text library. Every visible text is loaded by
// its number, so the window shows the current language.
enum class TextId : int {};

constexpr TextId Text(int number) { return TextId{number}; }
constexpr int TextNumber(TextId id) { return static_cast<int>(id); }
// How tests and logs show a text number.
inline std::ostream& operator<<(std::ostream& out, TextId id)
{
    out << "text " << TextNumber(id);
    return out;
}

// Text numbers that the workflow puts on the status line.
namespace Status {
inline constexpr TextId Empty{0};
inline constexpr TextId Idle{10009};
inline constexpr TextId Testing{10100};
inline constexpr TextId Refused{10101};
inline constexpr TextId Failure{10112};
inline constexpr TextId FirstPhase{10113}; // label of preparation phase 0; phase n is 10113 + n
inline constexpr TextId Cutting{10126};
} // namespace Status

// Other texts the workflow chooses.
namespace Texts {
inline constexpr TextId CloseButton{10005};
inline constexpr TextId CloseButtonAfterSuccess{10004};
inline constexpr TextId RefusedSourceBox{10103};
inline constexpr TextId DelayLimitBox{10149};
// What the delay field takes, its tooltip.
inline constexpr TextId DelayRule{10150};
inline constexpr TextId FirstStepTitle{10064}; // title n of the step header is 10064 + n
} // namespace Texts

// Title of the step header for a title index (1 to 9).
constexpr TextId StepTitle(int index) { return Text(TextNumber(Texts::FirstStepTitle) + index); }

// The playback panel as the pages see it.
class PlayerPanel {
public:
    enum class PlayState { Idle = 0, Playing = 1, Paused = 2, Failed = 3 };
    // The states by their names alone, as the pages and the player use them.
    static constexpr PlayState Idle = PlayState::Idle;
    static constexpr PlayState Playing = PlayState::Playing;
    static constexpr PlayState Paused = PlayState::Paused;
    static constexpr PlayState Failed = PlayState::Failed;
    virtual ~PlayerPanel() = default;
    virtual PlayState playState() const = 0;
    virtual void StopPlayback(bool quiet) = 0;
};

// How tests and diagnostics show a play state: its number.
inline std::ostream& operator<<(std::ostream& out, PlayerPanel::PlayState state)
{
    out << static_cast<int>(state);
    return out;
}

// A timer of one page: started with a period, it calls its page until it is
// stopped or destroyed. Destroying a page destroys its timer, so no tick
// reaches a page that is gone.
class Timer {
public:
    virtual ~Timer() = default;
    // Starts or restarts the timer; false when the system refuses it.
    [[nodiscard]] virtual bool Start(int milliseconds) = 0;
    virtual void Stop() = 0;
};

// Makes the timers of the pages. `id` is the timer's fixed number (6 start
// picture, 7 preparation, 8 player, 9 levels page), for logs and tests.
class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<Timer> CreateTimer(int id, std::function<void()> tick) = 0;
};

// The wizard's window as the workflow sees it: its buttons, its status line,
// the step header's title, the cursor, message boxes and the player panel of
// the open page. The window side shows; the workflow decides.
//
// Contracts the window keeps:
// - The wait cursor is a level, not a stack: SetWaitCursor(true) twice and
//   SetWaitCursor(false) once leaves the normal cursor.
// - A message box runs a nested event loop. A timer tick that arrives while
//   one is showing must not start a job of the workflow again; the workflow's
//   own timers are one-shot where a job runs in their tick, so they are not
//   armed while the job's box is up.
// - A page's workflow object goes at once when the page closes (its
//   destructor writes the closing line, in order); the widget that showed it
//   may be deleted later, but it must not call into the workflow after that.
class WizardView {
public:
    virtual ~WizardView() = default;
    virtual void ShowButtons(const NavigationButtons& buttons) = 0;
    // Shows text `text` on the status line; Status::Empty empties it.
    virtual void ShowStatus(TextId text) = 0;
    // Shows text `text` as the title of the step header.
    virtual void ShowStepTitle(TextId text) = 0;
    virtual void SetWaitCursor(bool wait) = 0;
    // A warning box with text `text` and an OK button; returns when closed.
    virtual void ShowWarningBox(TextId text) = 0;
    // A box saying that a value may be at most `maximum`: text `text`
    // followed by "= maximum", or "Value error: max %d" without that text.
    virtual void ShowLimitBox(TextId text, int maximum) = 0;
    // Sets the caption of the close button to text `text`.
    virtual void ShowCloseButton(TextId text) = 0;
    // Creates the player panel on the open page of the trimming or levels step.
    virtual void OpenPlayerPanel() = 0;
    // Stops and destroys the player panel when one is open.
    virtual void ClosePlayerPanel() = 0;
    // The open player panel, or none.
    virtual PlayerPanel* playerPanel() = 0;
};

// A page's model; the window shows it with a widget of its own.
class WizardPage {
public:
    virtual ~WizardPage() = default;
};

// What every page and job reaches: the state with its log, and the window's
// buttons and status line.
class Wizard {
public:
    Wizard(ConversionState& conversion, WizardView& view) : state(conversion), window(view) { }

    ConversionState& state;
    WizardView& window;
    // Reads the chosen sources that the chain does not take as they are;
    // none: every source is checked as it is.
    RecordingDecoder* decoder = nullptr;

    ProgramLog& log() { return state.logFile; }

    // Applies a navigation code to the buttons and logs it.
    void SetNavigation(uint32_t code);
    uint32_t navigationCode() const { return navigationCode_; }
    void ShowStatus(TextId text) { window.ShowStatus(text); }
    // The step header: logs the request and shows the title of the step.
    void ShowStep();
    // The title the step header shows again when the language changes: the
    // index the last ShowStep() took, which after Ready names the end.
    TextId StepTitleToReload() const { return StepTitle(titleIndex_); }
    // Stops a preview before the user changes what it plays.
    void StopPreview();

private:
    uint32_t navigationCode_ = 0;
    int titleIndex_ = 0;
};

// Title index of the step header for a state: the step, with the two passes
// of the trimming step and the levels step of one source told apart; 6 and
// above once Ready was pressed.
int StepTitleIndex(const ConversionState& state);

} // namespace sonaris
