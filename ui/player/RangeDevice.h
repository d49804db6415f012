#pragma once

#include <QIODevice>

#include <vector>

class QFile;

namespace sonaris {

// A range of a WAVE file's data as a random-access QIODevice: the source a
// QAudioSink pulls a playback from. It hands out exactly the bytes from
// `begin` to `end` (positions in the data), in whole frames, and reports its
// end by reading 0 bytes, also when the file is shorter than its header says.
//
// The device's own positions (pos(), seek(), size()) count from `begin`. It
// also remembers where its seeks made the read position jump, so that a count
// of bytes heard can be turned back into a position in the data.
class RangeDevice : public QIODevice {
public:
    // `file` is open for reading and outlives this device; the data starts at
    // byte `dataOffset` of the file and is `dataSize` bytes long.
    RangeDevice(QFile& file, qint64 dataOffset, qint64 dataSize, int frameSize);

    // Opens the device on data bytes [begin, end) at position 0; false when
    // the range does not lie within the data.
    bool Start(qint64 begin, qint64 end);
    // Moves the end of the range, for a playback that now ends elsewhere;
    // false when it would lie outside the data or before the begin.
    bool SetEnd(qint64 end);

    qint64 begin() const { return begin_; }
    qint64 end() const { return end_; }
    // The data position reached after `delivered` bytes of this playback,
    // following the jumps of its seeks; at most the end.
    qint64 PositionAfter(qint64 delivered) const;

    bool isSequential() const override { return false; }
    qint64 size() const override { return end_ - begin_; }
    qint64 bytesAvailable() const override;
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    struct Jump {
        qint64 delivered; // bytes handed out before the jump
        qint64 position;  // data position read next
    };

    qint64 FloorToFrame(qint64 bytes) const { return bytes / frameSize_ * frameSize_; }

    QFile& file_;
    qint64 dataOffset_;
    qint64 dataSize_;
    int frameSize_;
    qint64 begin_ = 0;
    qint64 end_ = 0;
    qint64 delivered_ = 0;
    std::vector<Jump> jumps_;
};

} // namespace sonaris
