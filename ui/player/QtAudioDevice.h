#pragma once

#include "ui/player/RangeDevice.h"
#include "workflow/AudioDevice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>

class QAudioSink;

namespace sonaris {

// The audio device of the player panel on Qt Multimedia: a QAudioSink in
// pull mode over a RangeDevice on the file's data, so that exactly the bytes
// of a range are played, in the file's own format (8 kHz 16-bit mono for the
// prepared files; the sound system converts it if it must).
//
// - A playback has ended only once its last samples have been heard: the
//   sink goes Idle as soon as it has read the range, which is one buffer
//   before that, so the Ended notice waits for the buffer to drain.
// - Without a sound server there is no output to open: Open fails with
//   NoOutput, and a start that fails is seen at once, not awaited.
// - Pause is a suspend of the sink, forward a seek of the range device while
//   the sink plays on; the position is what has been heard, which follows the
//   seeks.
// - When the sound server goes away during a playback, a Failed notice says
//   OutputLost.
class QtAudioDevice : public AudioDevice {
public:
    QtAudioDevice();
    ~QtAudioDevice() override;
    QtAudioDevice(const QtAudioDevice&) = delete;
    QtAudioDevice& operator=(const QtAudioDevice&) = delete;

    void SetListener(Listener listener) override { listener_ = std::move(listener); }
    bool IsOpen() const override { return file_.isOpen(); }
    uint32_t Open(const std::string& path) override;
    uint32_t SetTimeFormatBytes() override;
    uint32_t Play(const PlayRange& range) override;
    uint32_t Pause() override;
    uint32_t Resume() override;
    uint32_t Seek(uint32_t position) override;
    uint32_t Position(uint32_t& position) override;
    uint32_t Stop() override;
    uint32_t Close() override;

    // The sink's buffer in milliseconds: how long the end of a playback is
    // heard after the sink has read it.
    int BufferMilliseconds() const;

private:
    enum class Run { None, Playing, Paused };

    // Makes sure there is a sink for the format on `output`.
    void PrepareSink(const QAudioDevice& output);
    void ReleaseSink();
    void EndRun();
    qint64 HeardPosition() const;
    void OnSinkStateChanged();
    void OnDrained();
    // Delivers a notice from the event loop, unless the playback it is about
    // is stopped before.
    void Notify(Notice notice, uint32_t error);

    Listener listener_;
    QFile file_;
    QAudioFormat format_;
    uint32_t dataSize_ = 0;
    std::unique_ptr<RangeDevice> range_;
    QAudioSink* sink_ = nullptr;
    QAudioDevice sinkOutput_;
    QTimer drainTimer_;
    // Receives the sink's signals in this thread; going with the device, it
    // takes its connections and pending notices with it.
    QObject context_;
    Run run_ = Run::None;
    uint32_t cursor_ = 0;
    bool starting_ = false;
    bool drainPending_ = false;
    uint64_t generation_ = 0;
};

} // namespace sonaris
