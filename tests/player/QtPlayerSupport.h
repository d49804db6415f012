#pragma once

// The player panel on a real Qt application: the application itself, timers
// on QTimer, the text libraries of the build, and a recorder of what the
// private sound server's null sink plays.

#include "tests/player/PlayerFakes.h"
#include "ui/app/QtTimer.h"
#include "ui/player/PlayerPanelWidget.h"
#include "workflow/StartUp.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sonaris::test {

// One application per test, offscreen unless the environment names a
// platform. Whatever was deleted later is deleted before it goes.
class TestApplication {
public:
    TestApplication()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    ~TestApplication() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    TestApplication(const TestApplication&) = delete;
    TestApplication& operator=(const TestApplication&) = delete;

private:
    int argc_ = 1;
    char name_[16] = "player_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

// The window's timers: QTimers that tick through the event loop.
class QtTimers : public TimerFactory {
public:
    std::unique_ptr<Timer> CreateTimer(int, std::function<void()> tick) override
    {
        return std::make_unique<QtTimer>(std::move(tick));
    }
};

inline bool WaitFor(const std::function<bool()>& condition, int milliseconds)
{
    return QTest::qWaitFor(condition, milliseconds);
}

inline QPushButton* Button(QWidget* panel, const char* name)
{
    return panel->findChild<QPushButton*>(QString::fromLatin1(name));
}

// Noise without a single zero sample, so that silence in a recording is
// never mistaken for played data and the data is found at one offset only.
inline std::vector<int16_t> LoudNoise(size_t count, uint32_t seed)
{
    std::vector<int16_t> samples = Noise(count, seed);
    for (int16_t& s : samples)
        if (s == 0)
            s = 1;
    return samples;
}

// Records the null sink's monitor with parec, from before a playback starts
// until after it has been heard.
class Recorder {
public:
    explicit Recorder(std::string file) : file_(std::move(file)) { }
    ~Recorder()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }

    // True once parec runs and the first samples have arrived.
    bool Start()
    {
        process_.setStandardOutputFile(QString::fromStdString(file_));
        process_.start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("sonaris_test.monitor"),
                                                 QStringLiteral("--format=s16le"), QStringLiteral("--rate=8000"),
                                                 QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
        if (!process_.waitForStarted(5000))
            return false;
        return WaitFor([this] { return QFileInfo(QString::fromStdString(file_)).size() > 0; }, 5000);
    }

    // Stops the recording and returns its samples.
    std::vector<int16_t> Stop()
    {
        process_.terminate();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
        return SamplesOf(ReadFile(file_));
    }

private:
    std::string file_;
    QProcess process_;
};

// The samples of a WAVE file's data chunk.
inline std::vector<int16_t> DataSamples(const std::string& path)
{
    const Bytes file = ReadFile(path);
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint32_t size = GetU32(file, at + 4);
        if (std::equal(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at) + 4, "data"))
            return SamplesOf(file, at + 8, at + 8 + size);
        at += 8 + size + (size & 1);
    }
    return {};
}

inline size_t FirstNonZero(const std::vector<int16_t>& samples, size_t from = 0)
{
    const auto found = std::find_if(samples.begin() + static_cast<long>(std::min(from, samples.size())), samples.end(),
                                    [](int16_t s) { return s != 0; });
    return static_cast<size_t>(found - samples.begin());
}

inline bool AllZero(const std::vector<int16_t>& samples, size_t from, size_t to)
{
    to = std::min(to, samples.size());
    return std::all_of(samples.begin() + static_cast<long>(std::min(from, to)), samples.begin() + static_cast<long>(to),
                       [](int16_t s) { return s == 0; });
}

// How played data lies in a recording.
struct Heard {
    size_t start = 0;      // recording index of the data's first sample
    size_t end = 0;        // recording index after the last sample heard in order
    size_t samples = 0;    // samples of the data heard in order, from its first
    size_t longestGap = 0; // longest silence between two of them
};

// Follows `data` through the recording from `from` on: its first sound is
// lined up with the data's first non-zero sample, and from there the data
// must come sample for sample. Silence may come between two samples: that is
// a pause, or an output that ran dry for a moment and went on where it was,
// losing nothing. Following stops at the first sample that is not the next
// one, or at the silence that ends the recording.
inline std::optional<Heard> Follow(const std::vector<int16_t>& recording, const std::vector<int16_t>& data,
                                   size_t from = 0)
{
    const size_t firstSound = FirstNonZero(recording, from);
    const size_t firstData = FirstNonZero(data);
    if (firstSound >= recording.size() || firstData >= data.size() || firstSound < firstData + from)
        return std::nullopt;
    Heard heard;
    heard.start = firstSound - firstData;
    size_t at = heard.start;
    size_t next = 0;
    while (next < data.size() && at < recording.size()) {
        if (recording[at] == data[next]) {
            ++at;
            ++next;
            continue;
        }
        if (recording[at] != 0)
            break;
        const size_t soundAgain = FirstNonZero(recording, at);
        if (soundAgain >= recording.size() || recording[soundAgain] != data[next])
            break;
        heard.longestGap = std::max(heard.longestGap, soundAgain - at);
        at = soundAgain;
    }
    heard.end = at;
    heard.samples = next;
    return heard;
}

// `start`, then `end`, each heard whole and in order, with silence before,
// between and after them.
inline void ExpectEdgesHeard(const std::vector<int16_t>& recording, const std::vector<int16_t>& start,
                             const std::vector<int16_t>& end)
{
    const auto heardStart = Follow(recording, start);
    ASSERT_TRUE(heardStart.has_value()) << "the start was not heard";
    EXPECT_EQ(heardStart->samples, start.size());
    const auto heardEnd = Follow(recording, end, heardStart->end);
    ASSERT_TRUE(heardEnd.has_value()) << "the end was not heard after the start";
    EXPECT_EQ(heardEnd->samples, end.size());
    EXPECT_TRUE(AllZero(recording, 0, heardStart->start)) << "something was heard before the start";
    EXPECT_TRUE(AllZero(recording, heardStart->end, heardEnd->start)) << "something was heard between the edges";
    EXPECT_TRUE(AllZero(recording, heardEnd->end, recording.size())) << "something was heard after the end";
}

} // namespace sonaris::test
