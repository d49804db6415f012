#include "QtAudioDevice.h"

#include "wave/WaveFile.h"
#include "wave/WaveLayout.h"

#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>

namespace sonaris {

namespace {

// The sink is asked for a buffer of this length: long enough not to run dry
// while the window is busy for a moment, short enough that pause and forward
// are heard at once.
constexpr qint64 BufferMicroseconds = 200000;
// Waited beyond the buffer's length before a playback counts as heard.
constexpr int DrainMarginMs = 50;

struct DataLayout {
    uint32_t error = DeviceError::None;
    QAudioFormat format;
    qint64 offset = 0;
    uint32_t size = 0;
};

// Where the data of a WAVE file lies and what its samples are. Only 16-bit
// PCM of one or two channels is played.
DataLayout ReadLayout(const std::string& path, QFile& file)
{
    DataLayout layout;
    WaveFile wave;
    if (!wave.Open(path)) {
        layout.error =
            wave.lastError.rfind("Open: Cannot open file", 0) == 0 ? DeviceError::CannotOpen : DeviceError::NotPcm;
        return layout;
    }
    layout.offset = qint64{wave.dataPos} + 8;
    layout.size = wave.dataSize;
    wave.Close();

    file.setFileName(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        layout.error = DeviceError::CannotOpen;
        return layout;
    }
    // The first format chunk's fields, as the wave library found the chunk.
    const std::optional<WaveLayout> fields = ReadWaveLayout(path);
    if (!fields || !fields->formatRead) {
        file.close();
        layout.error = DeviceError::NotPcm;
        return layout;
    }
    const uint16_t tag = fields->formatTag;
    const uint16_t channels = fields->channels;
    const uint32_t rate = fields->sampleRate;
    const uint16_t bits = fields->bitsPerSample;
    if (tag != WaveFormat::kPcm || bits != 16 || channels < 1 || channels > 2 || rate == 0 || rate > 384000) {
        file.close();
        layout.error = DeviceError::NotPcm;
        return layout;
    }
    layout.format.setSampleRate(static_cast<int>(rate));
    layout.format.setChannelCount(channels);
    layout.format.setSampleFormat(QAudioFormat::Int16);
    return layout;
}

} // namespace

QtAudioDevice::QtAudioDevice()
{
    drainTimer_.setSingleShot(true);
    QObject::connect(&drainTimer_, &QTimer::timeout, &context_, [this] { OnDrained(); });
}

QtAudioDevice::~QtAudioDevice()
{
    listener_ = {};
    if (IsOpen())
        (void)Close();
    ReleaseSink();
}

uint32_t QtAudioDevice::Open(const std::string& path)
{
    if (IsOpen())
        (void)Close();
    DataLayout layout = ReadLayout(path, file_);
    if (layout.error)
        return layout.error;

    // A sound system without a server lists no output; Qt would only warn.
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull()) {
        file_.close();
        return DeviceError::NoOutput;
    }
    format_ = layout.format;
    dataSize_ = layout.size;
    range_ = std::make_unique<RangeDevice>(file_, layout.offset, qint64{layout.size}, format_.bytesPerFrame());
    cursor_ = 0;
    PrepareSink(output);
    return DeviceError::None;
}

uint32_t QtAudioDevice::SetTimeFormatBytes() { return IsOpen() ? DeviceError::None : DeviceError::NotOpen; }

uint32_t QtAudioDevice::Play(const PlayRange& range)
{
    if (!IsOpen())
        return DeviceError::NotOpen;

    if (!range.from && run_ != Run::None) {
        // The playback goes on from where it is, to a new end.
        if (!range_->SetEnd(range.to.value_or(dataSize_)))
            return DeviceError::OutOfRange;
        drainTimer_.stop();
        drainPending_ = false;
        if (run_ == Run::Paused) {
            sink_->resume();
            run_ = Run::Playing;
        }
        Q_EMIT range_->readyRead();
        return DeviceError::None;
    }

    const uint32_t from = range.from.value_or(cursor_);
    const uint32_t to = range.to.value_or(dataSize_);
    if (from > to || to > dataSize_)
        return DeviceError::OutOfRange;
    EndRun();
    if (!range_->Start(from, to))
        return DeviceError::OutOfRange;

    // A sink that cannot reach the sound server fails inside start() and may
    // not say so by a signal: its error tells.
    starting_ = true;
    sink_->start(range_.get());
    starting_ = false;
    if (sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState) {
        sink_->stop();
        range_->close();
        return DeviceError::NoOutput;
    }
    run_ = Run::Playing;
    // The sink may have read a short range to its end already.
    OnSinkStateChanged();
    return DeviceError::None;
}

uint32_t QtAudioDevice::Pause()
{
    if (!IsOpen())
        return DeviceError::NotOpen;
    if (run_ != Run::Playing)
        return DeviceError::NotPlaying;
    sink_->suspend();
    run_ = Run::Paused;
    // The end of a range that is still being heard is heard after the pause.
    if (drainTimer_.isActive()) {
        drainTimer_.stop();
        drainPending_ = true;
    }
    return DeviceError::None;
}

uint32_t QtAudioDevice::Resume()
{
    if (!IsOpen())
        return DeviceError::NotOpen;
    if (run_ != Run::Paused)
        return DeviceError::NotPlaying;
    sink_->resume();
    if (sink_->state() == QAudio::StoppedState)
        return DeviceError::OutputLost;
    run_ = Run::Playing;
    if (drainPending_) {
        drainPending_ = false;
        drainTimer_.start(BufferMilliseconds() + DrainMarginMs);
    }
    return DeviceError::None;
}

uint32_t QtAudioDevice::Seek(uint32_t position)
{
    if (!IsOpen())
        return DeviceError::NotOpen;
    if (position > dataSize_)
        return DeviceError::OutOfRange;
    if (run_ == Run::None) {
        cursor_ = position;
        return DeviceError::None;
    }
    if (position < range_->begin() || position > range_->end())
        return DeviceError::OutOfRange;
    // The sink plays on from the new position once its buffer is heard; a
    // sink that had read the range to its end starts reading again.
    range_->seek(position - range_->begin());
    drainTimer_.stop();
    drainPending_ = false;
    Q_EMIT range_->readyRead();
    return DeviceError::None;
}

uint32_t QtAudioDevice::Position(uint32_t& position)
{
    if (!IsOpen())
        return DeviceError::NotOpen;
    position = run_ == Run::None ? cursor_ : static_cast<uint32_t>(HeardPosition());
    return DeviceError::None;
}

uint32_t QtAudioDevice::Stop()
{
    if (!IsOpen())
        return DeviceError::NotOpen;
    EndRun();
    return DeviceError::None;
}

uint32_t QtAudioDevice::Close()
{
    if (!IsOpen())
        return DeviceError::NotOpen;
    EndRun();
    range_.reset();
    file_.close();
    return DeviceError::None;
}

int QtAudioDevice::BufferMilliseconds() const
{
    if (!sink_)
        return 0;
    return static_cast<int>(format_.durationForBytes(static_cast<qint32>(sink_->bufferSize())) / 1000);
}

void QtAudioDevice::PrepareSink(const QAudioDevice& output)
{
    if (sink_ && sinkOutput_ == output && sink_->format() == format_)
        return;
    ReleaseSink();
    sink_ = new QAudioSink(output, format_);
    sinkOutput_ = output;
    sink_->setBufferSize(format_.bytesForDuration(BufferMicroseconds));
    // The drain of a stream is reported from the sound system's thread; the
    // context makes that a queued call into this one.
    QObject::connect(sink_, &QAudioSink::stateChanged, &context_, [this] { OnSinkStateChanged(); });
}

void QtAudioDevice::ReleaseSink()
{
    if (!sink_)
        return;
    sink_->stop();
    QObject::disconnect(sink_, nullptr, &context_, nullptr);
    // A sink's destructor runs the event loop once; deleted later, it does so
    // from the event loop itself, not from inside whatever closes the panel.
    sink_->deleteLater();
    sink_ = nullptr;
}

void QtAudioDevice::EndRun()
{
    ++generation_;
    drainTimer_.stop();
    drainPending_ = false;
    if (run_ != Run::None) {
        cursor_ = static_cast<uint32_t>(HeardPosition());
        run_ = Run::None;
    }
    if (sink_)
        sink_->stop();
    if (range_ && range_->isOpen())
        range_->close();
}

qint64 QtAudioDevice::HeardPosition() const
{
    const qint64 heard = format_.bytesForDuration(sink_->processedUSecs());
    return range_->PositionAfter(heard);
}

void QtAudioDevice::OnSinkStateChanged()
{
    if (starting_ || run_ == Run::None || !sink_)
        return;
    // The state as it is now: a queued change may be older than the last command.
    const QAudio::State state = sink_->state();
    const QAudio::Error error = sink_->error();
    if (state == QAudio::StoppedState && error != QAudio::NoError) {
        EndRun();
        Notify(Notice::Failed, DeviceError::OutputLost);
    } else if (state == QAudio::IdleState && error == QAudio::NoError && run_ == Run::Playing && range_->atEnd() &&
               !drainTimer_.isActive()) {
        drainTimer_.start(BufferMilliseconds() + DrainMarginMs);
    }
}

void QtAudioDevice::OnDrained()
{
    if (run_ != Run::Playing)
        return;
    EndRun();
    cursor_ = static_cast<uint32_t>(range_->end());
    // A tick of the drain timer: the event loop's own call, so the listener
    // may be told at once.
    if (listener_)
        listener_(Notice::Ended, DeviceError::None);
}

void QtAudioDevice::Notify(Notice notice, uint32_t error)
{
    QTimer::singleShot(0, &context_, [this, notice, error, generation = generation_] {
        if (generation == generation_ && listener_)
            listener_(notice, error);
    });
}

} // namespace sonaris
