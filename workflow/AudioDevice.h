#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace sonaris {

// The error numbers of an AudioDevice. Every command returns 0 or one of
// these; the player's log lines show them as four hexadecimal digits.
//
//   0x0000  None        the command was carried out
//   0x0101  NotOpen     a command other than Open while no file is open
//   0x0102  CannotOpen  the file cannot be opened or read
//   0x0103  NotPcm      the file is not a WAVE file with 16-bit PCM data of
//                       one or two channels
//   0x0104  NoOutput    there is no audio output, or it refused the stream
//                       (no sound server)
//   0x0105  OutOfRange  a position beyond the file's data, or a range that
//                       ends before it begins
//   0x0106  NotPlaying  pause without a running playback, resume without a
//                       paused one
//   0x0107  OutputLost  the output went away during a playback: carried by a
//                       Failed notice, or returned by a resume that finds it
//                       gone
namespace DeviceError {
inline constexpr uint32_t None = 0x0000;
inline constexpr uint32_t NotOpen = 0x0101;
inline constexpr uint32_t CannotOpen = 0x0102;
inline constexpr uint32_t NotPcm = 0x0103;
inline constexpr uint32_t NoOutput = 0x0104;
inline constexpr uint32_t OutOfRange = 0x0105;
inline constexpr uint32_t NotPlaying = 0x0106;
inline constexpr uint32_t OutputLost = 0x0107;
} // namespace DeviceError

// Which part of a file's data a playback covers, in bytes from the start of
// the data. A missing `from` is the current position (where the last
// playback or seek left it, 0 after Open); a missing `to` is the end of the
// data.
struct PlayRange {
    std::optional<uint32_t> from;
    std::optional<uint32_t> to;
    bool operator==(const PlayRange&) const = default;
};

// The audio output as the player panel commands it: one WAVE file at a time,
// positions in bytes of its data, playback of a range that reports its end.
// The Qt layer plays through the sound system; tests record the commands.
class AudioDevice {
public:
    // What the device reports about a running playback. Ended: the range has
    // been played and heard to its last sample, and the playback is over.
    // Failed: the output went away; `error` says why.
    enum class Notice { Ended, Failed };
    // Called from the event loop, never from inside one of the device's own
    // commands, and never for a playback that was stopped or closed before.
    using Listener = std::function<void(Notice notice, uint32_t error)>;

    virtual ~AudioDevice() = default;

    virtual void SetListener(Listener listener) = 0;
    // Whether a file is open. A device that lost its output stays open until
    // it is closed.
    virtual bool IsOpen() const = 0;

    // Opens a WAVE file for playback; an open one is closed first.
    virtual uint32_t Open(const std::string& path) = 0;
    // Positions are bytes of the file's data. The only format there is, but
    // the command is kept so that a device that has others can be told.
    virtual uint32_t SetTimeFormatBytes() = 0;
    // Starts a playback of `range` and returns at once; its end comes as a
    // notice. During a playback, a range without `from` goes on from where
    // the playback is and now ends at `to`.
    virtual uint32_t Play(const PlayRange& range) = 0;
    virtual uint32_t Pause() = 0;
    virtual uint32_t Resume() = 0;
    // Moves the position; a running playback goes on from there.
    virtual uint32_t Seek(uint32_t position) = 0;
    // The position that has been heard, in bytes of the data.
    virtual uint32_t Position(uint32_t& position) = 0;
    // Ends the playback; the file stays open.
    virtual uint32_t Stop() = 0;
    virtual uint32_t Close() = 0;
};

} // namespace sonaris
