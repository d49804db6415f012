#pragma once

// Stand-ins for what the player panel commands: an audio device that records
// its commands and fails on request, timers that tick when told, jobs that
// record their calls, and a program directory with its log.

#include "tests/support/WaveBuilder.h"
#include "workflow/AudioDevice.h"
#include "workflow/HeadlessWizard.h"
#include "workflow/WizardSequence.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sonaris::test {

// An audio device that writes each command as a line ("Open /x.wav",
// "Play 16000-176000", "Play -200000", "Play all", "Seek 176000", ...) and
// returns the error set for that command's name, once or every time.
class RecordingDevice : public AudioDevice {
public:
    void SetListener(Listener l) override { listener = std::move(l); }
    bool IsOpen() const override { return open; }

    uint32_t Open(const std::string& path) override
    {
        const uint32_t error = Answer("Open", "Open " + path);
        open = error == 0;
        return error;
    }
    uint32_t SetTimeFormatBytes() override { return Answer("Set", "Set bytes"); }
    uint32_t Play(const PlayRange& range) override
    {
        std::string line = "Play ";
        if (!range.from && !range.to) {
            line.append("all");
        } else {
            if (range.from)
                line.append(std::to_string(*range.from));
            line.append("-");
            if (range.to)
                line.append(std::to_string(*range.to));
        }
        return Answer("Play", line);
    }
    uint32_t Pause() override { return Answer("Pause", "Pause"); }
    uint32_t Resume() override { return Answer("Resume", "Resume"); }
    uint32_t Seek(uint32_t to) override { return Answer("Seek", "Seek " + std::to_string(to)); }
    uint32_t Position(uint32_t& p) override
    {
        const uint32_t error = Answer("Position", "Position");
        if (!error)
            p = position;
        return error;
    }
    uint32_t Stop() override { return Answer("Stop", "Stop", open ? 0 : DeviceError::NotOpen); }
    uint32_t Close() override
    {
        const uint32_t error = Answer("Close", "Close", open ? 0 : DeviceError::NotOpen);
        open = false;
        return error;
    }

    // The device reports what a playback did.
    void Notify(Notice notice, uint32_t error = 0)
    {
        if (listener)
            listener(notice, error);
    }

    std::vector<std::string> commands;
    // Error numbers by command name ("Open", "Set", "Play", ...).
    std::map<std::string, uint32_t> failures;
    bool open = false;
    uint32_t position = 0;
    Listener listener;

private:
    uint32_t Answer(const std::string& name, const std::string& line, uint32_t otherwise = 0)
    {
        commands.push_back(line);
        const auto failure = failures.find(name);
        return failure == failures.end() ? otherwise : failure->second;
    }
};

// Timers that run only in the test's hands: Tick() calls every running one.
class ManualTimers : public TimerFactory {
public:
    struct State {
        int id = 0;
        bool running = false;
        int period = 0;
        std::vector<int> starts;
        std::function<void()> tick;
    };

    std::unique_ptr<Timer> CreateTimer(int id, std::function<void()> tick) override
    {
        auto state = std::make_shared<State>();
        state->id = id;
        state->tick = std::move(tick);
        timers.push_back(state);
        return std::make_unique<ManualTimer>(state);
    }

    // Ticks every running timer of `id` once.
    void Tick(int id)
    {
        for (const auto& timer : timers)
            if (timer->id == id && timer->running && timer->tick)
                timer->tick();
    }

    bool Running(int id) const
    {
        for (const auto& timer : timers)
            if (timer->id == id && timer->running)
                return true;
        return false;
    }

    std::vector<std::shared_ptr<State>> timers;

private:
    class ManualTimer : public Timer {
    public:
        explicit ManualTimer(std::shared_ptr<State> state) : state_(std::move(state)) { }
        ~ManualTimer() override
        {
            state_->running = false;
            state_->tick = nullptr;
        }
        bool Start(int milliseconds) override
        {
            state_->running = true;
            state_->period = milliseconds;
            state_->starts.push_back(milliseconds);
            return true;
        }
        void Stop() override { state_->running = false; }

    private:
        std::shared_ptr<State> state_;
    };
};

// Jobs that record their calls ("SetLevelChannel1 <dest>") and succeed unless
// told to fail; by default they also write nothing.
class RecordingJobs : public StepJobs {
public:
    bool SetLevelChannel1(Wizard&, const std::string& dest) override { return Run("SetLevelChannel1", dest); }
    bool SetLevelChannel2(Wizard&, const std::string& dest) override { return Run("SetLevelChannel2", dest); }
    bool MixChannels(Wizard&, const std::string& dest) override { return Run("MixChannels", dest); }

    std::vector<std::string> calls;
    std::optional<std::string> failing;

private:
    bool Run(const std::string& name, const std::string& dest)
    {
        calls.push_back(name + " " + dest);
        return failing != name;
    }
};

// A program directory with its log and the state of a conversion on the
// trimming or levels step, and a headless window whose pages' stop requests
// reach the panel.
class PlayerSession {
public:
    PlayerSession()
    {
        state.programDir = dir.path().string() + "/";
        state.logFile.Create(state.programDir + "LogFile.txt");
        state.playbackAvailable = true;
    }

    std::string Path(const std::string& name) const { return state.programDir + name; }

    std::vector<std::string> LogLines() const
    {
        std::ifstream in(Path("LogFile.txt"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The panel's lines, from the `first` of them on.
    std::vector<std::string> PlayerLines(size_t first = 0) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : LogLines())
            if (line.rfind("Player: ", 0) == 0)
                lines.push_back(line);
        if (first >= lines.size())
            return {};
        return std::vector<std::string>(lines.begin() + static_cast<long>(first), lines.end());
    }
    size_t PlayerLineCount() const { return PlayerLines().size(); }

    // The trimming step in pass `secondPass`, with the selections in bytes.
    void OnTrimStep(uint32_t begin, uint32_t end, bool secondPass = false)
    {
        state.step = Step::Trim;
        state.sourceCount = secondPass ? 2 : 1;
        state.secondPass = secondPass;
        state.channels[0].preparedFile = Path(TempFile::Res1);
        state.channels[1].preparedFile = Path(TempFile::Res2);
        Channel& channel = state.channels[secondPass ? 1 : 0];
        channel.selBegin = begin;
        channel.selEnd = end;
    }

    // The levels step with one source or two.
    void OnLevelsStep(int sources, uint32_t begin1, uint32_t end1, uint32_t begin2 = 0, uint32_t end2 = 0)
    {
        state.step = Step::Levels;
        state.sourceCount = sources;
        state.secondPass = sources == 2;
        state.channels[0].selBegin = begin1;
        state.channels[0].selEnd = end1;
        state.channels[1].selBegin = begin2;
        state.channels[1].selEnd = end2;
    }

    TempDir dir;
    ConversionState state;
    StepJobs windowJobs;
    HeadlessWizard window{state, windowJobs};
    Wizard& wizard = window.wizard();
};

} // namespace sonaris::test
