#include "RangeDevice.h"

#include <QFile>

#include <algorithm>

namespace sonaris {

RangeDevice::RangeDevice(QFile& file, qint64 dataOffset, qint64 dataSize, int frameSize)
    : file_(file), dataOffset_(dataOffset), dataSize_(dataSize), frameSize_(std::max(frameSize, 1))
{
}

bool RangeDevice::Start(qint64 begin, qint64 end)
{
    if (begin < 0 || end < begin || end > dataSize_)
        return false;
    if (isOpen())
        close();
    begin_ = begin;
    // A frame cut off by the end is not played: the sink takes whole frames.
    end_ = begin + FloorToFrame(end - begin);
    delivered_ = 0;
    jumps_ = {{0, begin_}};
    return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool RangeDevice::SetEnd(qint64 end)
{
    if (end < begin_ || end > dataSize_)
        return false;
    end_ = begin_ + FloorToFrame(end - begin_);
    if (pos() > size())
        QIODevice::seek(size());
    return true;
}

qint64 RangeDevice::PositionAfter(qint64 delivered) const
{
    // The last jump that was made before the byte in question was handed out.
    auto jump = std::find_if(jumps_.rbegin(), jumps_.rend(), [&](const Jump& j) { return j.delivered <= delivered; });
    if (jump == jumps_.rend())
        return begin_;
    return std::min(jump->position + (delivered - jump->delivered), end_);
}

qint64 RangeDevice::bytesAvailable() const { return std::max<qint64>(size() - pos(), 0); }

bool RangeDevice::seek(qint64 pos)
{
    const qint64 target = std::clamp<qint64>(FloorToFrame(pos), 0, size());
    if (!QIODevice::seek(target))
        return false;
    jumps_.push_back({delivered_, begin_ + target});
    return target == pos;
}

qint64 RangeDevice::readData(char* data, qint64 maxSize)
{
    const qint64 wanted = FloorToFrame(std::min(maxSize, size() - pos()));
    if (wanted <= 0)
        return 0;
    qint64 got = -1;
    if (file_.seek(dataOffset_ + begin_ + pos()))
        got = file_.read(data, wanted);
    got = FloorToFrame(std::max<qint64>(got, 0));
    if (got < wanted) {
        // The file ends before its data chunk does: the range ends there, so
        // that the sink sees its end instead of waiting for more.
        end_ = begin_ + pos() + got;
    }
    delivered_ += got;
    return got;
}

qint64 RangeDevice::writeData(const char*, qint64) { return -1; }

} // namespace sonaris
