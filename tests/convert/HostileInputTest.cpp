// Hostile and unlucky inputs and outputs, class by class: rates no recording
// has, WAVE files written to a pipe or cut off, FIFOs and devices, symbolic
// links, read-only outputs and long names, a full disk, a recording rewritten
// while it is converted.

#include "ConvertFixture.h"
#include "OutputFile.h"
#include "RecordingIntake.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <thread>

using namespace sonaris;
using namespace sonaris::convert;
using namespace sonaris::test;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

namespace fs = std::filesystem;

// A tone of `seconds` at 8000 Hz, 16-bit mono, as the chain takes it.
std::vector<int16_t> Tone(double seconds, double hertz = 440)
{
    // The count is cut to whole samples: 0.1 s gives 800 samples and 3 s gives 24000, which is
    // 48000 bytes once stored as 16 bits. The peak of 12000 lies about 8.7 dB below full scale.
    std::vector<int16_t> samples(static_cast<size_t>(seconds * 8000));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * hertz * i / 8000)));
    return samples;
}

// A WAVE file's sizes against its length: the RIFF size counts what follows
// it, and every chunk, the data last, ends within the file.
void ExpectHonestHeaders(const Bytes& file)
{
    // The subtraction below would wrap round for a shorter file. ASSERT leaves only this helper,
    // so the calling test goes on and is still marked as failed.
    ASSERT_GE(file.size(), 12u);
    EXPECT_EQ(GetU32(file, 4), file.size() - 8);
    size_t at = 12;
    // Each step passes the 8-byte chunk header, the body and, after a body of odd size, one pad
    // byte: a body of 6 bytes moves `at` by 14, one of 7 bytes by 16.
    while (at + 8 <= file.size()) {
        const uint32_t size = GetU32(file, at + 4);
        EXPECT_LE(at + 8 + size, file.size()) << "chunk at " << at;
        at += 8 + size + (size & 1);
    }
    // The walk stops when fewer than 8 bytes are left. Ending exactly at the file's size rules out
    // stray bytes after the last chunk, and also a missing pad byte, which would put `at` one past
    // the end.
    EXPECT_EQ(at, file.size());
}

// A character device of the test's own, such as /dev's null (1, 3) or full
// (1, 7): a fault that replaced an output would replace this node, never the
// system's. None where no node can be made (not root, a folder without
// devices).
std::optional<std::string> OwnDevice(const TempDir& dir, const char* name, unsigned minor)
{
    const std::string path = dir / name;
    if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0)
        return std::nullopt;
    // Making the node is not enough: a folder mounted without devices lets it be created but
    // refuses to open it. The open here finds that out before a test relies on the node. Nothing
    // is written.
    const int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0)
        return std::nullopt;
    close(fd);
    return path;
}

mode_t ModeOf(const std::string& path)
{
    // The structure starts zeroed, so a missing path gives mode 0, which no S_IS check accepts.
    // lstat does not follow links, so a link shows up as a link and not as its target.
    struct stat status { };
    lstat(path.c_str(), &status);
    return status.st_mode;
}

// Writes `bytes` into the FIFO at `path` from a thread of its own, as a
// recorder or a pipe would.
class FifoWriter {
public:
    // Opening a FIFO for writing waits until someone opens it for reading, so this happens in the
    // thread and the constructor returns at once. The path and bytes are held by the thread's own
    // function and do not depend on the caller's variables.
    FifoWriter(const std::string& path, Bytes bytes)
        : thread_([path, bytes = std::move(bytes)] {
              std::ofstream out(path, std::ios::binary);
              out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
          })
    {
    }
    // Waits until everything is written or the reader has gone. Some reader must open the FIFO
    // before this runs, or the join never returns; the tests therefore read it inside the writer's
    // scope.
    ~FifoWriter() { thread_.join(); }

private:
    std::thread thread_;
};

// Reads everything from the FIFO at `path` in a thread of its own.
class FifoReader {
public:
    // The thread stores its result through `this`, so the object has to stay where it is until
    // Finish has run.
    explicit FifoReader(const std::string& path) : thread_([this, path] { bytes_ = ReadFile(path); }) { }
    const Bytes& Finish()
    {
        // Joining first makes `bytes_` complete and free of races. Finish has to be called exactly
        // once: a second join throws, and destroying a thread that was never joined ends the
        // program.
        thread_.join();
        return bytes_;
    }

private:
    // Declared before the thread, so that it is constructed before the thread can assign to it.
    Bytes bytes_;
    std::thread thread_;
};

// -- The data of a WAVE file written to a pipe or cut off ------------------

struct WholeDataCase {
    const char* name;
    uint16_t channels;
    // When empty, the header keeps the size of the data given to the builder, which is the state
    // of a file that was cut off after its header had been completed.
    std::optional<uint32_t> declared; // the data size in the header
    size_t cutTo;                     // bytes of the file kept, 0 for all
    const char* notice;
    // Bytes of sound expected in the copy: what the file holds, rounded down to whole frames.
    uint32_t used;
};

TEST(WholeDataOf, TakesTheDataAsEndingAtTheEndOfTheFile)
{
    const std::vector<int16_t> samples = Noise(8000, 7); // 16000 bytes
    // The 44 is the header ahead of the data. A 16-bit stereo frame has 4 bytes, so 9003 bytes
    // hold 2250 frames, or 9000 bytes; a mono frame has 2, so 9001 bytes hold 4500 frames, again
    // 9000.
    const WholeDataCase cases[] = {
        {"written to a pipe", 1, 0xFFFFFFFF, 0, "header says 4294967295 bytes, file holds 16000; using 16000", 16000},
        {"written to a pipe, size 0", 1, 0, 0, "header says 0 bytes, file holds 16000; using 16000", 16000},
        {"a recorder that died", 1, std::nullopt, 44 + 9000, "header says 16000 bytes, file holds 9000; using 9000",
         9000},
        {"died within a frame", 2, std::nullopt, 44 + 9003, "header says 16000 bytes, file holds 9003; using 9000",
         9000},
        {"died within a sample", 1, 48000, 44 + 9001, "header says 48000 bytes, file holds 9001; using 9000", 9000},
    };
    TempDir dir;
    for (const WholeDataCase& c : cases) {
        SCOPED_TRACE(c.name);
        WaveBuilder builder;
        // The same 16000 bytes serve for mono and stereo; only the frame size in the header
        // differs, and with it the rounding.
        builder.Pcm(c.channels, 8000).DataBytes(SampleBytes(samples), c.declared);
        if (c.cutTo)
            builder.CutTo(c.cutTo);
        const Bytes file = builder.Build();
        WriteFile(dir / "in.wav", file);
        const TakenRecording taken = WholeDataOf(dir / "in.wav", dir / "whole.wav");
        ASSERT_TRUE(taken.ok()) << taken.error;
        EXPECT_EQ(taken.notice, c.notice);
        EXPECT_EQ(taken.path, dir / "whole.wav");
        const Bytes whole = ReadFile(taken.path);
        ExpectHonestHeaders(whole);
        // Only sizes may be corrected in the copy. The format has to come through unchanged, or
        // the same bytes would be played at another rate or width.
        EXPECT_EQ(ChunkBody(whole, "fmt "), ChunkBody(file, "fmt "));
        EXPECT_EQ(ChunkBody(whole, "data"), Bytes(file.begin() + 44, file.begin() + 44 + c.used));
        // The recording itself is left as it is.
        EXPECT_EQ(ReadFile(dir / "in.wav"), file);
    }
}

TEST(WholeDataOf, TakesAnHonestFileAsItIs)
{
    TempDir dir;
    // A chunk besides the format and the data belongs to an honest file too and must not cause a
    // copy.
    WaveBuilder().Pcm(1, 8000).Chunk("LIST", Bytes(6, 1)).Data(Tone(1)).WriteTo(dir / "in.wav");
    const TakenRecording taken = WholeDataOf(dir / "in.wav", dir / "whole.wav");
    EXPECT_TRUE(taken.ok());
    EXPECT_EQ(taken.path, dir / "in.wav");
    EXPECT_EQ(taken.notice, "");
    // The returned path is the recording itself, so a second file would be wasted work and space.
    EXPECT_FALSE(fs::exists(dir / "whole.wav"));
}

TEST(WholeDataOf, RefusesAStreamThatHoldsNoFrame)
{
    TempDir dir;
    // A 16-bit stereo frame needs 4 bytes and only 3 are there. Rounding down leaves nothing,
    // which has to be an error and not an empty recording.
    WaveBuilder().Pcm(2, 8000).DataBytes(Bytes(3, 1), 0xFFFFFFFF).WriteTo(dir / "in.wav");
    const TakenRecording taken = WholeDataOf(dir / "in.wav", dir / "whole.wav");
    EXPECT_EQ(taken.error, "holds no sound: header says 4294967295 bytes, file holds 3");
}

// -- FIFOs and devices are read once ------------------------------------------

TEST(CopyReadOnce, ReadsAFifoOnceIntoAFile)
{
    TempDir dir;
    const Bytes file = PcmFile(1, 8000, Tone(1));
    ASSERT_EQ(mkfifo((dir / "in.fifo").c_str(), 0600), 0);
    // No writer exists yet, so a plain open for reading would hang here. The answer has to come
    // from the type of the file alone.
    EXPECT_TRUE(ReadOnce(dir / "in.fifo"));
    // Declared outside the block, so that the checks run after the writer's thread has been
    // joined.
    TakenRecording taken;
    {
        FifoWriter writer(dir / "in.fifo", file);
        taken = CopyReadOnce(dir / "in.fifo", dir / "copy.wav");
    }
    ASSERT_TRUE(taken.ok()) << taken.error;
    EXPECT_EQ(ReadFile(taken.path), file);
    EXPECT_TRUE(S_ISFIFO(ModeOf(dir / "in.fifo")));
}

TEST(CopyReadOnce, StopsAtTheLongestARecordingCanBe)
{
    // The writer must not die when the reader stops early.
    std::signal(SIGPIPE, SIG_IGN);
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "in.fifo").c_str(), 0600), 0);
    TakenRecording taken;
    // A streamed WAVE file, whose header gives no size.
    Bytes streamed(5000, 1);
    std::memcpy(streamed.data(), "RIFF\xFF\xFF\xFF\xFFWAVE", 12);
    {
        FifoWriter writer(dir / "in.fifo", streamed);
        taken = CopyReadOnce(dir / "in.fifo", dir / "copy.wav", 4096);
    }
    EXPECT_EQ(taken.error, "too long: more than 4096 bytes");
    EXPECT_EQ(fs::file_size(dir / "copy.wav"), 4097u);
}

// A device or a FIFO is looked at before it is copied: what is no sound
// file (the endless zeros of /dev/zero) is refused with nothing copied, and
// a WAVE file that gives its size is read no further than that.
TEST(CopyReadOnce, LooksAtTheFirstBytesBeforeCopyingAndStopsAtTheSizeAWaveGives)
{
    std::signal(SIGPIPE, SIG_IGN);
    TempDir dir;
    for (const char* device : {"/dev/zero", "/dev/urandom"}) {
        SCOPED_TRACE(device);
        const TakenRecording taken = CopyReadOnce(device, dir / "copy.raw");
        EXPECT_EQ(taken.error, "not a recording: its first bytes are no sound file's");
        EXPECT_EQ(fs::file_size(dir / "copy.raw"), 0u);
    }
    ASSERT_EQ(mkfifo((dir / "in.fifo").c_str(), 0600), 0);
    const Bytes wave = PcmFile(1, 8000, Tone(1));
    Bytes followed = wave;
    followed.resize(wave.size() + 100000, 7);
    TakenRecording taken;
    {
        FifoWriter writer(dir / "in.fifo", followed);
        taken = CopyReadOnce(dir / "in.fifo", dir / "copy.wav");
    }
    ASSERT_TRUE(taken.ok()) << taken.error;
    EXPECT_EQ(ReadFile(taken.path), wave);
    {
        FifoWriter writer(dir / "in.fifo", Bytes{});
        taken = CopyReadOnce(dir / "in.fifo", dir / "copy.wav");
    }
    EXPECT_EQ(taken.error, "holds nothing: no byte came");
}

// MPEG audio read once is told by two frames in a row, not by eleven bits
// of sync, which one start in some thousands of random bytes has: random
// bytes behind a valid first header are refused, two frames (or one frame
// that is the whole recording) are taken. A WAVE file that ends within the
// first bytes looked at ends there.
TEST(CopyReadOnce, MpegAudioIsToldByItsFramesNotByItsSync)
{
    TempDir dir;
    // MPEG-1 layer III, 128 kbit/s, 44100 Hz: frames of 417 bytes.
    const Bytes header = {0xFF, 0xFB, 0x90, 0x64};
    auto frames = [&](size_t count) {
        Bytes bytes;
        for (size_t i = 0; i < count; ++i) {
            bytes.insert(bytes.end(), header.begin(), header.end());
            bytes.resize(bytes.size() + 417 - header.size(), 0x55);
        }
        return bytes;
    };
    const auto copy = [&](const Bytes& bytes) {
        WriteFile(dir / "in.mp3", bytes);
        return CopyReadOnce(dir / "in.mp3", dir / "copy.mp3");
    };
    EXPECT_TRUE(copy(frames(12)).ok());
    EXPECT_TRUE(copy(frames(1)).ok());
    Bytes cut = frames(1);
    cut.pop_back();
    EXPECT_FALSE(copy(cut).ok());

    // Random bytes behind headers of every version, layer and rate.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<uint8_t>(seed >> 24);
    };
    int taken = 0;
    for (int i = 0; i < 3000; ++i) {
        Bytes noise(5000);
        for (uint8_t& b : noise)
            b = next();
        noise[0] = 0xFF;
        noise[1] |= 0xE0;
        taken += copy(noise).ok() ? 1 : 0;
    }
    EXPECT_EQ(taken, 0);

    Bytes wave = PcmFile(1, 8000, Tone(0.01));
    ASSERT_LT(wave.size(), 1000u);
    Bytes followed = wave;
    followed.resize(wave.size() + 10000, 7);
    const TakenRecording short_ = copy(followed);
    ASSERT_TRUE(short_.ok()) << short_.error;
    EXPECT_EQ(ReadFile(short_.path), wave);
}

TEST(ReadOnce, OnlyForWhatIsNoRegularFile)
{
    TempDir dir;
    WriteFile(dir / "a.wav", Bytes{1});
    fs::create_symlink(dir / "a.wav", dir / "link.wav");
    EXPECT_FALSE(ReadOnce(dir / "a.wav"));
    // A link is judged by what it names, here a regular file. A folder and a missing name also
    // answer false, so true is not simply the opposite of "regular file".
    EXPECT_FALSE(ReadOnce(dir / "link.wav"));
    EXPECT_FALSE(ReadOnce(dir.path().string()));
    EXPECT_FALSE(ReadOnce(dir / "missing.wav"));
    EXPECT_TRUE(ReadOnce("/dev/zero"));
}

// -- A recording rewritten in place -------------------------------------------

TEST(FileStamp, ChangesWithTheContentOrTheFile)
{
    TempDir dir;
    WriteFile(dir / "a.wav", Bytes(100, 1));
    const auto before = StampOf(dir / "a.wav");
    ASSERT_TRUE(before);
    EXPECT_TRUE(SameStamp(*before, *StampOf(dir / "a.wav")));
    // Rewritten in place with as many bytes.
    {
        // Opening for both reading and writing does not truncate, so one byte changes while the
        // size of 100 and the file itself stay the same. Only the modification time can give this
        // rewrite away.
        std::fstream file(dir / "a.wav", std::ios::in | std::ios::out | std::ios::binary);
        file.put(2);
    }
    // Two writes in quick succession can get the same time from a coarse file system clock.
    // Setting the time to the next second makes the difference certain; the access time is left
    // alone.
    timespec later[2] = {{0, UTIME_OMIT}, {before->modified.tv_sec + 1, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir / "a.wav").c_str(), later, 0), 0);
    EXPECT_FALSE(SameStamp(*before, *StampOf(dir / "a.wav")));
    // Replaced by another file, even one of the same size and time.
    const auto second = StampOf(dir / "a.wav");
    WriteFile(dir / "b.wav", Bytes(100, 1));
    // With size and modification time made equal, and even the same kind of content, the stamp can
    // differ only if it also covers which file stands at the path.
    timespec same[2] = {{0, UTIME_OMIT}, second->modified};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir / "b.wav").c_str(), same, 0), 0);
    fs::rename(dir / "b.wav", dir / "a.wav");
    EXPECT_FALSE(SameStamp(*second, *StampOf(dir / "a.wav")));
    EXPECT_FALSE(StampOf(dir / "missing.wav"));
    EXPECT_FALSE(StampOf("/dev/zero"));
}

// -- Outputs: devices, FIFOs, links, read-only files, long names -------------

TEST(TemporaryNamePattern, StaysWithinTheLongestName)
{
    TempDir dir;
    // The temporary name adds a dot in front and seven characters behind, 8 in all. A name of 247
    // bytes thus gives exactly 255, the longest allowed, and one of 248 is the first that has to
    // be shortened.
    for (size_t length : {5u, 200u, 246u, 247u, 248u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'a') + ".wav";
        const fs::path pattern(TemporaryNamePattern(dir.path().string(), name));
        EXPECT_EQ(pattern.parent_path(), dir.path());
        const std::string temporary = pattern.filename().string();
        EXPECT_LE(temporary.size(), 255u);
        EXPECT_EQ(temporary.front(), '.');
        // mkstemp and its relatives require six X at the very end, so any shortening has to come
        // out of the name before them.
        EXPECT_EQ(temporary.substr(temporary.size() - 7), ".XXXXXX");
        if (length <= 247) {
            EXPECT_EQ(temporary, "." + name + ".XXXXXX");
        }
    }
    // Cut between characters, never inside one: "é" is two bytes.
    std::string accents;
    // Ends at 256 bytes, since each step adds two.
    while (accents.size() < 255)
        accents += "\xC3\xA9";
    const std::string cut = fs::path(TemporaryNamePattern(dir.path().string(), accents)).filename().string();
    // Takes off the leading dot and the seven characters of the suffix, 8 bytes together.
    const std::string kept = cut.substr(1, cut.size() - 8);
    // At most 247 bytes of the name fit, and the 247th would be the first half of the 124th
    // character. An odd count would mean that a character had been split.
    EXPECT_EQ(kept.size() % 2, 0u);
    EXPECT_EQ(kept, accents.substr(0, kept.size()));
}

class OutputFileTest : public ::testing::Test {
protected:
    OutputFileTest() { WriteFile(dir / "announcement.wav", kAnnouncement); }
    // Prepares and delivers the announcement to `output`; the error, or
    // empty.
    std::string Write(const std::string& output)
    {
        OutputFile file;
        std::string error;
        // Prepare has to come first, and Deliver is not reached when it fails. Both report through
        // the same string, so the tests see the message of whichever step refused.
        if (!file.Prepare(output, error) || !file.Deliver(dir / "announcement.wav", error))
            return error;
        return {};
    }
    const Bytes kAnnouncement = PcmFile(1, 8000, Tone(0.1));
    TempDir dir;
};

TEST_F(OutputFileTest, ANewOrWritableFileIsReplacedKeepingItsMode)
{
    EXPECT_EQ(Write(dir / "new.wav"), "");
    EXPECT_EQ(ReadFile(dir / "new.wav"), kAnnouncement);
    WriteFile(dir / "old.wav", Bytes{'o', 'l', 'd'});
    // A temporary file made by mkstemp has mode 0600. If it takes the place of the old file, the
    // old mode has to be carried over on purpose.
    fs::permissions(dir / "old.wav", fs::perms(0640));
    EXPECT_EQ(Write(dir / "old.wav"), "");
    EXPECT_EQ(ReadFile(dir / "old.wav"), kAnnouncement);
    EXPECT_EQ(ModeOf(dir / "old.wav") & 0777, 0640u);
    // No temporary file stays beside them.
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"announcement.wav", "new.wav", "old.wav"}));
}

TEST_F(OutputFileTest, ALinkIsFollowedToTheFileItNames)
{
    fs::create_directory(dir / "real");
    WriteFile(dir / "real/target.wav", Bytes{'o', 'l', 'd'});
    // A relative target counts from the folder of the link, not from the working folder of the
    // test. Resolving it wrongly would put the output somewhere else.
    fs::create_symlink("real/target.wav", dir / "link.wav");
    fs::create_symlink("link.wav", dir / "link2.wav");
    fs::create_symlink("real/new.wav", dir / "dangling.wav");
    for (const char* link : {"link.wav", "link2.wav", "dangling.wav"}) {
        SCOPED_TRACE(link);
        EXPECT_EQ(Write(dir / link), "");
        // Renaming a finished file onto the link's own path would replace the link, so the path
        // has to be resolved before the file is put in place.
        EXPECT_TRUE(fs::is_symlink(dir / link));
        EXPECT_EQ(ReadFile(dir / link), kAnnouncement);
    }
    EXPECT_EQ(ReadFile(dir / "real/new.wav"), kAnnouncement);
    // The target's folder is where a leftover temporary file would be found, and it holds the two
    // targets alone. The dangling link has led to a new file.
    EXPECT_EQ(Entries(dir / "real"), (std::vector<std::string>{"new.wav", "target.wav"}));
    fs::create_symlink("loop.wav", dir / "loop.wav");
    EXPECT_EQ(Write(dir / "loop.wav"), "cannot write " + dir / "loop.wav" + ": Too many levels of symbolic links");
}

TEST_F(OutputFileTest, DevicesAreWrittenIntoAndStay)
{
    const auto null = OwnDevice(dir, "null", 3);
    const auto full = OwnDevice(dir, "full", 7);
    if (!null || !full)
        GTEST_SKIP() << "no device nodes can be made here";
    EXPECT_EQ(Write(*null), "");
    fs::create_symlink("null", dir / "null-link");
    EXPECT_EQ(Write(dir / "null-link"), "");
    // The full device can be opened but fails every write, so this error shows only once data is
    // written. It must not be lost at that point.
    EXPECT_EQ(Write(*full), "cannot write " + *full + ": No space left on device");
    EXPECT_TRUE(S_ISCHR(ModeOf(*null)));
    EXPECT_TRUE(S_ISCHR(ModeOf(*full)));
    EXPECT_TRUE(fs::is_symlink(dir / "null-link"));
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"announcement.wav", "full", "null", "null-link"}));
}

TEST_F(OutputFileTest, AFifoIsWrittenIntoAndStays)
{
    ASSERT_EQ(mkfifo((dir / "out.fifo").c_str(), 0600), 0);
    // The reader has to be waiting before the output is opened, because opening a FIFO for writing
    // blocks without one.
    FifoReader reader(dir / "out.fifo");
    EXPECT_EQ(Write(dir / "out.fifo"), "");
    EXPECT_EQ(reader.Finish(), kAnnouncement);
    EXPECT_TRUE(S_ISFIFO(ModeOf(dir / "out.fifo")));
}

TEST_F(OutputFileTest, RefusesWhatItMustNotReplaceAndSaysWhy)
{
    WriteFile(dir / "locked.wav", Bytes{'o', 'l', 'd'});
    // Renaming over a file needs write permission on its folder, not on the file. Mode 0444 alone
    // would not prevent a replacement, so the refusal has to be a check of its own.
    fs::permissions(dir / "locked.wav", fs::perms(0444));
    // 256 bytes, one more than a name may have.
    const std::string tooLong = dir / (std::string(252, 'a') + ".wav");
    const std::pair<std::string, std::string> cases[] = {
        {dir / "locked.wav", dir / "locked.wav" + ": the file is read-only, so it is not replaced"},
        {dir.path().string(), "cannot write " + dir.path().string() + ": Is a directory"},
        {dir / "missing/a.wav", "cannot write into " + dir / "missing" + ": No such file or directory"},
        {tooLong, "cannot write " + tooLong + ": File name too long"},
    };
    for (const auto& [output, says] : cases) {
        SCOPED_TRACE(output);
        EXPECT_EQ(Write(output), says);
    }
    EXPECT_EQ(ReadFile(dir / "locked.wav"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(ModeOf(dir / "locked.wav") & 0777, 0444u);
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"announcement.wav", "locked.wav"}));
}

TEST_F(OutputFileTest, ANameOfTheLongestLengthIsWritten)
{
    // All three lengths are above 247, so the temporary name is a shortened one while the finished
    // file still has to get its full name.
    for (size_t length : {248u, 251u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".wav";
        EXPECT_EQ(Write(dir / name), "");
        EXPECT_EQ(ReadFile(dir / name), kAnnouncement);
        fs::remove(dir / name);
    }
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"announcement.wav"});
}

// -- Whole jobs ------------------------------------------------------------

class HostileJobTest : public ::testing::Test {
protected:
    JobResult Convert(const std::string& source, TargetType target = TargetType::Lun, const JobProgress& progress = {})
    {
        Job job;
        job.target = target;
        job.channel1.source = source;
        job.output = out / "result.wav";
        return RunJob(job, settings, progress);
    }
    // Separate folders for work, input and output, so that a test can require one of them to be
    // empty without allowing for files of the others.
    TempDir work;
    TempDir in;
    TempDir out;
    // Has to stay below `work`: members are initialised in the order of their declaration, and
    // this one needs the folder's path.
    RunSettings settings = TestSettings(work.path().string());
};

TEST_F(HostileJobTest, ARateNoRecordingHasIsRefusedBeforeAnyWork)
{
    const struct {
        const char* name;
        Bytes file;
        const char* says;
    } cases[] = {
        // 244 bytes that were once three gigabytes of memory.
        {"stereo 8-bit at 1 Hz", WaveBuilder().Format(1, 2, 1, 8).DataBytes(Bytes(200, 0x80)).Build(),
         "a sample rate of 1 Hz is no recording's; rates from 1000 to 768000 Hz are taken"},
        {"16-bit at 4 GHz", WaveBuilder().Pcm(1, 4000000000u).Data(Tone(1)).Build(),
         "a sample rate of 4000000000 Hz is no recording's; rates from 1000 to 768000 Hz are taken"},
        {"streamed at 999 Hz", WaveBuilder().Pcm(1, 999).DataBytes(Bytes(4000, 0), 0xFFFFFFFF).Build(),
         "a sample rate of 999 Hz is no recording's"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(in / "in.wav", c.file);
        const JobResult result = Convert(in / "in.wav");
        EXPECT_FALSE(result.ok);
        // Only the beginning is compared, as the third case gives just the first half of the
        // message. That case also shows that the rate is refused even when the data size is wrong
        // as well.
        EXPECT_THAT(result.error, StartsWith(c.says));
        EXPECT_TRUE(result.workFolder.empty());
        EXPECT_TRUE(Entries(work.path()).empty());
        EXPECT_TRUE(Entries(out.path()).empty());
    }
}

TEST_F(HostileJobTest, AStreamedOrCutOffWaveIsTakenToItsEnd)
{
    const std::vector<int16_t> tone = Tone(3);
    // 24000 samples, 48000 bytes. The third case declares twice that, as if 6 s had been planned
    // and 3 s recorded.
    const Bytes body = SampleBytes(tone);
    const struct {
        const char* name;
        Bytes file;
        const char* notice;
    } cases[] = {
        {"written to a pipe", WaveBuilder().Pcm(1, 8000).DataBytes(body, 0xFFFFFFFF).RiffSize(0xFFFFFFFF).Build(),
         "header says 4294967295 bytes, file holds 48000; using 48000"},
        {"written to a pipe, size 0", WaveBuilder().Pcm(1, 8000).DataBytes(body, 0).RiffSize(0).Build(),
         "header says 0 bytes, file holds 48000; using 48000"},
        {"a recorder that died", WaveBuilder().Pcm(1, 8000).DataBytes(body, 96000).Build(),
         "header says 96000 bytes, file holds 48000; using 48000"},
    };
    WriteFile(in / "honest.wav", PcmFile(1, 8000, tone));
    ASSERT_TRUE(Convert(in / "honest.wav").ok);
    // The fixed clock and version in the settings keep runs comparable byte for byte, so this
    // output can serve as the measure for the damaged files.
    const Bytes expected = ReadFile(out / "result.wav");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, an earlier result could pass for the output of a run that wrote nothing.
        fs::remove(out / "result.wav");
        WriteFile(in / "in.wav", c.file);
        const JobResult result = Convert(in / "in.wav");
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.notices, std::vector<std::string>{c.notice});
        // The length selected is what the file holds, and the output is
        // that of the honest file.
        EXPECT_EQ(result.lengthBytes, 48000u);
        const Bytes output = ReadFile(out / "result.wav");
        ExpectHonestHeaders(output);
        // Compared inside EXPECT_TRUE, so that a failure does not print both files byte by byte.
        EXPECT_TRUE(output == expected);
        EXPECT_TRUE(Entries(work.path()).empty());
    }
}

TEST_F(HostileJobTest, AStreamedSecondRecordingIsNamedInItsNotice)
{
    WriteFile(in / "one.wav", PcmFile(1, 8000, Tone(3)));
    // Tone counts its samples at 8000 Hz: 2 s are 16000 samples, or 32000 bytes. Under a header of
    // 16000 Hz they last 1 s and sound at 2000 Hz instead of 1000.
    WaveBuilder().Pcm(1, 16000).DataBytes(SampleBytes(Tone(2, 1000)), 0xFFFFFFFF).WriteTo(in / "two.wav");
    Job job;
    job.target = TargetType::Lun;
    job.channel1.source = in / "one.wav";
    job.channel2 = SecondChannel(in / "two.wav");
    job.output = out / "mix.wav";
    const JobResult result = RunJob(job, settings);
    ASSERT_TRUE(result.ok) << result.error;
    // Exactly one notice: the first recording is honest and adds none. The prefix with the path
    // tells the user which of the two files is meant.
    EXPECT_EQ(result.notices,
              std::vector<std::string>{"second recording " + in / "two.wav" +
                                       ": header says 4294967295 bytes, file holds 32000; using 32000"});
    ExpectHonestHeaders(ReadFile(out / "mix.wav"));
}

TEST_F(HostileJobTest, AFifoIsReadOnce)
{
    const Bytes file = PcmFile(1, 8000, Tone(2));
    WriteFile(in / "plain.wav", file);
    ASSERT_TRUE(Convert(in / "plain.wav").ok);
    const Bytes expected = ReadFile(out / "result.wav");
    fs::remove(out / "result.wav");
    ASSERT_EQ(mkfifo((in / "in.fifo").c_str(), 0600), 0);
    JobResult result;
    {
        // The writer writes the file once and closes: a second read would
        // wait for ever or find nothing.
        FifoWriter writer(in / "in.fifo", file);
        result = Convert(in / "in.fifo");
    }
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(ReadFile(out / "result.wav") == expected);
    EXPECT_TRUE(Entries(work.path()).empty());
}

TEST_F(HostileJobTest, ARecordingRewrittenWhileItIsConvertedGivesNoOutput)
{
    const Bytes original = PcmFile(1, 8000, Tone(3));
    const struct {
        const char* name;
        std::function<void(const std::string&)> rewrite;
    } cases[] = {
        {"rewritten in place",
         [&](const std::string& path) {
             Bytes changed = original;
             // Changes a single bit, so the size stays the same and nothing but the time tells of
             // the rewrite.
             changed.back() ^= 1;
             WriteFile(path, changed);
             // Five seconds ahead of now, so that the time differs from the original's even when
             // both writes fall within one tick of the file system clock.
             const timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 5, 0}};
             utimensat(AT_FDCWD, path.c_str(), later, 0);
         }},
        {"cut short", [&](const std::string& path) { fs::resize_file(path, original.size() - 1000); }},
        {"replaced by another file",
         [&](const std::string& path) {
             // The bytes are identical, yet the job has to refuse: it is another file that now
             // stands at the path.
             WriteFile(path + ".new", original);
             fs::rename(path + ".new", path);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(in / "in.wav", original);
        // An earlier output is there on purpose. A refused run has to leave it as it was, neither
        // emptied nor removed.
        WriteFile(out / "result.wav", Bytes{'o', 'l', 'd'});
        bool rewritten = false;
        // While the recording is prepared, which has read it once by then.
        const JobResult result = Convert(in / "in.wav", TargetType::Lun, [&](double, std::string_view doing) {
            // The step may be reported many times, and the flag limits the rewrite to the first.
            // The text has to match the progress message exactly.
            if (!rewritten && doing == "filtering and rate conversion") {
                c.rewrite(in / "in.wav");
                rewritten = true;
            }
        });
        // If the wording of that step changes, the rewrite never happens. This check reports that
        // as the cause, before the checks below fail for a misleading reason.
        ASSERT_TRUE(rewritten);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, "the recording changed while it was being converted; nothing is written");
        EXPECT_EQ(ReadFile(out / "result.wav"), (Bytes{'o', 'l', 'd'}));
        EXPECT_EQ(Entries(out.path()), std::vector<std::string>{"result.wav"});
        fs::remove_all(result.workFolder);
    }
}

TEST_F(HostileJobTest, AFailureKeepsTheWorkingFolderOnlyWhenTheWorkIsKept)
{
    WriteFile(in / "in.wav", PcmFile(1, 8000, Tone(2)));
    WriteFile(in / "silent.wav", PcmFile(1, 8000, std::vector<int16_t>(16000, 0)));
    struct Case {
        const char* name;
        std::string source;
        std::string output;
        std::string says;
        const char* intermediate; // what the failed run leaves with keepWork
    };
    std::vector<Case> cases = {
        {"a failure in the chain", in / "silent.wav", out / "silent.wav", "too quiet", "_temp_level.wav"},
    };
    if (const auto full = OwnDevice(in, "full", 7))
        cases.push_back({"an output on a full disk", in / "in.wav", *full,
                         "cannot write " + *full + ": No space left on device", "announcement.wav"});
    for (const Case& c : cases) {
        for (bool keepWork : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (keepWork ? ", work kept" : ""));
            Job job;
            job.channel1.source = c.source;
            job.output = c.output;
            KeepWork(settings, keepWork);
            const JobResult result = RunJob(job, settings);
            EXPECT_THAT(result.error, StartsWith(c.says));
            // In memory there is no log and nothing else to keep.
            if (!keepWork) {
                EXPECT_TRUE(result.workFolder.empty());
                EXPECT_TRUE(Entries(work.path()).empty());
                continue;
            }
            ASSERT_FALSE(result.workFolder.empty());
            EXPECT_TRUE(result.intermediatesKept);
            EXPECT_TRUE(fs::exists(result.workFolder + "LogFile.txt"));
            EXPECT_TRUE(fs::exists(result.workFolder + c.intermediate));
            fs::remove_all(result.workFolder);
        }
    }
    EXPECT_TRUE(Entries(out.path()).empty());
}

} // namespace
