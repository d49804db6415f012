#pragma once

#include "AudioDevice.h"
#include "Wizard.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sonaris {

class StepJobs;

// What the preview of the player panel plays.
//
// On the trimming step it is the selection of the source being trimmed, in
// that source's prepared file. On the levels step it is _temp_mix.wav, which
// the jobs that also run when the user leaves the step write first: channel 1
// at its level alone, or both channels at their levels mixed. That file
// starts at the first byte of channel 1's selection, so it is played whole and
// its positions run from 0 to the length of that selection.
struct PreviewPlan {
    enum class Kind {
        Section,     // the trimming step
        Mix,         // the levels step
        IllegalStep, // any other step: nothing can be played
    };
    // One job that writes a file before the mix is played.
    struct Job {
        enum class Kind { LevelChannel1, LevelChannel2, MixChannels };
        Kind kind;
        std::string dest;
        bool operator==(const Job&) const = default;
    };

    Kind kind = Kind::IllegalStep;
    std::string file;
    // The played part in positions of the file's data: the selection, or
    // 0 … length of channel 1's selection for the mix.
    uint32_t begin = 0;
    uint32_t end = 0;
    // The jobs that write `file`, in order (the mix only).
    std::vector<Job> jobs;

    // What the device is told to play: the selection, or the whole mix.
    PlayRange playRange() const;
    // Whole seconds the progress bar counts up to.
    uint32_t progressSeconds() const { return (end - begin) / BytesPerSecond; }
};

// The plan for the state's step; `onlyChannel1` chooses the mix's jobs.
PreviewPlan PlanPreview(const ConversionState& state, bool onlyChannel1);

// Where the trimming step's edges are heard: the first two seconds of the
// selection from the begin slider, its last two from the end slider.
enum class SelectionEdge { Begin, End };
inline constexpr uint32_t EdgeSeconds = 2;
// The trimming step's plan narrowed to two seconds at `edge` (all of a
// shorter selection); any other plan as it is.
PreviewPlan NarrowToEdge(PreviewPlan plan, SelectionEdge edge);

// Runs the plan's jobs in order until one fails; true when all succeeded.
// A failing job has written its own log line.
bool RunPreviewJobs(Wizard& wizard, StepJobs& jobs, const PreviewPlan& plan);

// Forward: the position ten seconds after the shown count, from the begin of
// the played part; none when that is not before its end.
std::optional<uint32_t> ForwardTarget(const PreviewPlan& plan, uint32_t elapsedSeconds);

// Set delay: the delay of channel 2 taken from a heard position of the mix of
// channel 1 alone, in bytes rounded down to ten; none when channel 2 would
// not fit behind it. The room is compared as unsigned 32-bit numbers, so a
// channel 2 longer than channel 1 leaves room for any position.
std::optional<uint32_t> DelayFromPosition(const ConversionState& state, uint32_t position);

// The panel's checkbox and delay button belong to the levels step with two
// sources.
bool HasTwoSourceControls(const ConversionState& state);

// The panel's button pictures. The greyed ones show that a click has no
// effect in the current state; the buttons themselves stay enabled.
enum class Picture {
    Play,
    PlayGrey,
    Pause,
    PauseGrey,
    Stop,
    StopGrey,
    Forward,
    ForwardGrey,
    SetDelay,
    SetDelayGrey,
};

struct PanelPictures {
    Picture play = Picture::Play;
    Picture pause = Picture::PauseGrey;
    Picture stop = Picture::StopGrey;
    Picture forward = Picture::ForwardGrey;
    // None: the delay button keeps the picture it has.
    std::optional<Picture> setDelay = Picture::SetDelayGrey;
    bool operator==(const PanelPictures&) const = default;
};

PanelPictures PicturesFor(PlayerPanel::PlayState state, bool twoSourceMode, bool onlyChannel1);

// Texts of the panel.
namespace PlayerTexts {
inline constexpr TextId Caption{10176};
inline constexpr TextId DelayLabel{10177};
inline constexpr TextId OnlyChannel1{10178};
inline constexpr TextId CaptionChannel1{10179};
} // namespace PlayerTexts

// The frame's caption: it says so while channel 1 is played alone.
TextId CaptionFor(bool twoSourceMode, bool onlyChannel1);

} // namespace sonaris
