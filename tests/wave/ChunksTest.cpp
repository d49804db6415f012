// Moving data without changing samples: ExtractChunks, GetData and
// WritePcm16_8kHz_Mono, and the cutting sequence that chains the last two.

#include "tests/support/WaveAssertions.h"
#include "tests/support/WaveBuilder.h"
#include "tests/support/WaveBytes.h"
#include "wave/WaveFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace sonaris;
using namespace sonaris::test;

namespace {

namespace fs = std::filesystem;

// Arbitrary bytes, not aligned to samples.
Bytes RandomBytes(size_t size, uint32_t seed)
{
    // The same seed gives the same bytes on every platform, since the standard fixes the output of
    // mt19937, so a failing case can be repeated.
    std::mt19937 rng(seed);
    Bytes bytes(size);
    // The cast keeps the low 8 bits of each 32-bit output, so one draw yields one byte.
    for (auto& b : bytes)
        b = static_cast<uint8_t>(rng());
    return bytes;
}

// A file that holds only `fmt ` and `data`, with the given RIFF size and data
// size fields.
Bytes TwoChunkFile(uint32_t riffSize, const Bytes& formatBody, uint32_t dataSize, const Bytes& body)
{
    // Both size fields come from the caller and not from `body`, so the arithmetic of the expected
    // header stays visible in each test.
    return Concat({WaveHeader(riffSize, formatBody, dataSize), body});
}

// The 44-byte header of an 8 kHz mono 16-bit PCM file with `length` data bytes.
Bytes Pcm8kHeader(uint32_t length) { return WaveHeader(length + 36, FormatBody(1, 1, 8000, 16), length); }

// Name, required bit and call travel together, so RunOperation can take the operation as a single
// argument.
const OperationUnderTest kExtractChunks{"ExtractChunks", CanExtractChunks,
                                        [](WaveFile& w, const std::string& d) { return w.ExtractChunks(d); }};

// Copies exactly `size` bytes, so a comparison with a Slice of the body checks the length as well
// as the content.
Bytes BufferBytes(const DataBuffer& buffer) { return Bytes(buffer.data(), buffer.data() + buffer.size); }

} // namespace

// ---- ExtractChunks ------------------------------------------------------------------

TEST(ExtractChunks, KeepsOnlyFormatAndDataWhereverChunksStand)
{
    // The 22 bytes are the 16 of plain PCM, 2 for the extension's size and 4 of extension.
    Bytes formatBody = FormatBody(1, 1, 8000, 16, 22);
    formatBody[16] = 4; // extraSize 4, then four extension bytes
    // Bytes 18 and 21 are the first and last of the extension, so a copy that cuts the format body
    // short at 16 or 18 bytes, or loses its end, no longer matches.
    formatBody[18] = 0xA1;
    formatBody[21] = 0xA4;
    // Noise counts 16-bit samples: 50 of them make the 100 data bytes stated in `expected`.
    const Bytes body = SampleBytes(Noise(50, 11));
    const Bytes list(10, 'L');
    const Bytes tag(6, 'T');
    // With an exact source RIFF size the result's is 20 + fmtSize + dataSize.
    const Bytes expected = TwoChunkFile(20 + 22 + 100, formatBody, 100, body);

    // One format chunk, six LIST, one data and seven id3 chunks make the fifteen of the last case.
    // Further chunks repeat under the same id, before and after the data.
    WaveBuilder many;
    many.Chunk("fmt ", formatBody);
    for (int i = 0; i < 6; ++i)
        many.Chunk("LIST", list);
    many.Chunk("data", body);
    for (int i = 0; i < 7; ++i)
        many.Chunk("id3 ", tag);
    // All cases hold the same format and data bodies, so one `expected` serves them all. Only the
    // position and number of the other chunks differ, and the result has the format first even
    // where the source has the data first.
    const struct Case {
        const char* name;
        WaveBuilder builder;
    } cases[] = {
        {"chunk between and after",
         WaveBuilder().Chunk("fmt ", formatBody).Chunk("LIST", list).Chunk("data", body).Chunk("id3 ", tag)},
        {"chunk first", WaveBuilder().Chunk("LIST", list).Chunk("fmt ", formatBody).Chunk("data", body)},
        {"data first", WaveBuilder().Chunk("data", body).Chunk("id3 ", tag).Chunk("fmt ", formatBody)},
        {"fifteen chunks", many},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Kept in memory so that the file on disk can be compared with it after the extraction.
        const Bytes source = c.builder.Build();
        WriteFile(dir / "src.wav", source);
        WaveFile wave;
        ASSERT_TRUE(OpenAnalysed(wave, dir / "src.wav"));
        ASSERT_NE(wave.allowedOps & CanExtractChunks, 0u);
        // A leftover message shows whether success clears lastError; with an empty one the check
        // below would pass even if the call never touched it.
        wave.lastError = "stale";
        ASSERT_EQ(wave.ExtractChunks(dir / "out.wav"), 1) << wave.lastError;
        EXPECT_EQ(wave.lastError, "");
        // Success uses up what Analyse granted: only IsOpen is left, and the next operation that
        // needs a bit requires a new Analyse.
        EXPECT_EQ(wave.allowedOps, IsOpen);
        EXPECT_EQ(ReadFile(dir / "out.wav"), expected);
        EXPECT_EQ(ReadFile(dir / "src.wav"), source);
    }
}

TEST(ExtractChunks, RiffSizeCountsWhatIsWrittenWhateverTheSourceDeclared)
{
    // Two further chunks of 10 and 6 bytes are dropped; the RIFF size of the
    // result is that of its two chunks, 4 + 24 + 8 + 16, whether the source's
    // own RIFF size was exact, too small, 0 or 0xFFFFFFFF.
    const uint32_t exact = 4 + 24 + 18 + 24 + 14;
    // The exact size is 84: LIST takes 8 + 10 bytes, data 8 + 16 and id3 8 + 6. 1000 points past
    // the end of the file. 32 ends at byte 40, inside the LIST header and ahead of the data chunk,
    // so the search for chunks can't stop at the declared end.
    const uint32_t declaredSizes[] = {exact, 1000, 32, 0, 0xFFFFFFFFu};
    const Bytes formatBody = FormatBody(1, 1, 8000, 16);
    const Bytes body = SampleBytes(Noise(8, 2));
    for (const uint32_t declared : declaredSizes) {
        SCOPED_TRACE(declared);
        const Bytes source = WaveBuilder()
                                 .Chunk("fmt ", formatBody)
                                 .Chunk("LIST", Bytes(10, 'L'))
                                 .Chunk("data", body)
                                 .Chunk("id3 ", Bytes(6, 'T'))
                                 .RiffSize(declared)
                                 .Build();
        // 4 + 24 + 8 + 16 is 52, so the file is 60 bytes long with the 8 bytes of id and size that
        // the RIFF size leaves out.
        EXPECT_EQ(RunOperation(kExtractChunks, source), TwoChunkFile(4 + 24 + 8 + 16, formatBody, 16, body));
    }
}

TEST(ExtractChunks, ExtractsSourceWhoseFormatIsRefused)
{
    // Analyse refuses 8-bit stereo but still grants the extraction.
    TempDir dir;
    const Bytes formatBody = FormatBody(1, 2, 11025, 8);
    const Bytes body = RandomBytes(30, 4);
    WaveBuilder().Chunk("fmt ", formatBody).Chunk("LIST", Bytes(4, 'L')).Chunk("data", body).WriteTo(dir / "src.wav");
    WaveFile wave;
    ASSERT_EQ(wave.Open(dir / "src.wav"), 1);
    int formatRead = 0;
    // A return of 0 means that the format is refused, not that the object is unusable: the source
    // stays open and the bits below are still set.
    ASSERT_EQ(wave.Analyse(formatRead), 0);
    // Compared for equality, not by mask, so that no conversion bit can slip through for a format
    // that was refused.
    ASSERT_EQ(wave.allowedOps, IsOpen | CanExtractChunks);
    ASSERT_EQ(wave.ExtractChunks(dir / "out.wav"), 1) << wave.lastError;
    EXPECT_EQ(ReadFile(dir / "out.wav"), TwoChunkFile(20 + 16 + 30, formatBody, 30, body));
}

TEST(ExtractChunks, BodyThatEndsEarlyIsCopiedAndStatedAsItIs)
{
    // The data header says 1000 bytes, the file holds 300 (an odd 301 as
    // well: the copy knows no samples): the result says what it holds.
    for (const size_t held : {size_t{300}, size_t{301}}) {
        SCOPED_TRACE(held);
        const Bytes formatBody = FormatBody(1, 1, 8000, 16);
        const Bytes body = RandomBytes(held, 5);
        // The second argument of DataBytes is the size the header declares, apart from the bytes
        // really written. The data chunk stands last, so the file ends where the body breaks off.
        const Bytes source =
            WaveBuilder().Chunk("fmt ", formatBody).Chunk("LIST", Bytes(4, 'L')).DataBytes(body, 1000).Build();
        const Bytes out = RunOperation(kExtractChunks, source);
        // For 300 bytes held, the result's RIFF size is 336 and its data size 300; the declared
        // 1000 appears in neither.
        EXPECT_EQ(out, TwoChunkFile(static_cast<uint32_t>(36 + held), formatBody, static_cast<uint32_t>(held), body));
        EXPECT_TRUE(StatesItsLength(out));
    }
}

TEST(ExtractChunks, DoesNotReadChunkAfterDataAsSamples)
{
    const Bytes formatBody = FormatBody(1, 1, 8000, 16);
    const Bytes body = RandomBytes(10, 6);
    // The data chunk is only 10 bytes long and 40000 bytes follow it. A copy bounded by the end of
    // the file instead of the chunk would carry some of them into the result.
    const Bytes source =
        WaveBuilder().Chunk("fmt ", formatBody).Chunk("data", body).Chunk("LIST", RandomBytes(40000, 7)).Build();
    EXPECT_EQ(RunOperation(kExtractChunks, source), TwoChunkFile(20 + 16 + 10, formatBody, 10, body));
}

TEST(ExtractChunks, CopiesBodyAcrossSeveralBlocks)
{
    const Bytes formatBody = FormatBody(1, 1, 44100, 16);
    // Three full blocks and a rest of 101 bytes: the copy has to loop, then finish with a short,
    // odd-sized piece.
    const Bytes body = RandomBytes(3 * BlockSize + 101, 8);
    const Bytes out =
        RunOperation(kExtractChunks,
                     WaveBuilder().Chunk("fmt ", formatBody).Chunk("LIST", Bytes(2, 'L')).Chunk("data", body).Build());
    // The length is settled first because the slice below starts at byte 44, right after the
    // header.
    ASSERT_EQ(out.size(), 44 + body.size());
    EXPECT_TRUE(Slice(out, 44, out.size()) == body);
    EXPECT_EQ(out, TwoChunkFile(static_cast<uint32_t>(36 + body.size()), formatBody, static_cast<uint32_t>(body.size()),
                                body));
}

// ---- GetData ---------------------------------------------------------------------------

TEST(GetData, ReturnsRequestedRange)
{
    const Bytes body = SampleBytes(Noise(100, 9));
    // Offsets are bytes into the 200-byte body, with `to` exclusive. The expected range differs
    // from the request only for {0, 0}, which asks for the whole body, 0..200.
    const struct Case {
        uint32_t from;
        uint32_t to;
        size_t expectedFrom;
        size_t expectedTo;
    } cases[] = {
        {0, 2, 0, 2}, {4, 10, 4, 10}, {198, 200, 198, 200}, {0, 200, 0, 200}, {0, 0, 0, 200}, {100, 200, 100, 200},
    };
    // The data chunk stands first, so offsets count from its own body.
    for (const bool dataFirst : {false, true}) {
        TempDir dir;
        WaveBuilder builder;
        if (dataFirst)
            builder.Chunk("data", body).Chunk("LIST", Bytes(6, 'L')).Pcm(1, 8000);
        else
            builder.Pcm(1, 8000).Chunk("LIST", Bytes(6, 'L')).Chunk("data", body);
        builder.WriteTo(dir / "src.wav");
        WaveFile wave;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (dataFirst ? "data first, " : "") << c.from << ".." << c.to);
            // Opened and analysed anew for each case, because GetData leaves only IsOpen set and a
            // second call would be refused.
            ASSERT_TRUE(OpenAnalysed(wave, dir / "src.wav"));
            wave.lastError = "stale";
            const DataBuffer buffer = wave.GetData(c.from, c.to);
            ASSERT_TRUE(buffer) << wave.lastError;
            EXPECT_EQ(wave.lastError, "");
            EXPECT_EQ(buffer.size, c.expectedTo - c.expectedFrom);
            EXPECT_EQ(BufferBytes(buffer), Slice(body, c.expectedFrom, c.expectedTo));
            EXPECT_EQ(wave.allowedOps, IsOpen);
        }
    }
}

TEST(GetData, RejectsIllegalRanges)
{
    TempDir dir;
    WriteFile(dir / "src.wav", PcmFile(1, 8000, Noise(50))); // dataSize 100
    // Ranges that are empty, reversed, odd at either end or past byte 100. {100, 100} shows that
    // an empty range means the whole body only at 0. 0xFFFFFFFE is even, so it is the body's size
    // that rules it out, not its alignment.
    const struct Case {
        uint32_t from;
        uint32_t to;
    } cases[] = {
        {2, 2}, {4, 2}, {1, 4}, {0, 102}, {2, 3}, {100, 100}, {102, 104}, {0, 0xFFFFFFFEu}, {0, 1}, {99, 100},
    };
    WaveFile wave;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        ASSERT_TRUE(OpenAnalysed(wave, dir / "src.wav"));
        EXPECT_FALSE(wave.GetData(c.from, c.to));
        EXPECT_EQ(wave.lastError, "GetData: Illegal parameter (2)");
        // A refused range costs the grant as well: the caller has to analyse again before trying
        // another range.
        EXPECT_EQ(wave.allowedOps, IsOpen);
    }
}

TEST(GetData, WholeBodyOfOddLengthIsItsWholeSamples)
{
    TempDir dir;
    // Seven bytes are three 16-bit samples and one byte left over, which the whole-body request
    // drops.
    const Bytes body = RandomBytes(7, 10);
    WaveBuilder().Pcm(1, 8000).Chunk("data", body).WriteTo(dir / "src.wav");
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, dir / "src.wav"));
    const DataBuffer whole = wave.GetData(0, 0);
    ASSERT_TRUE(whole) << wave.lastError;
    EXPECT_EQ(BufferBytes(whole), Slice(body, 0, 6));
    // An odd end of the range is still refused.
    ASSERT_TRUE(OpenAnalysed(wave, dir / "src.wav"));
    // Byte 7 lies within the file, so the refusal comes from the odd end alone. Only {0, 0} rounds
    // down to whole samples; an explicit range is never adjusted.
    EXPECT_FALSE(wave.GetData(0, 7));
    EXPECT_EQ(wave.lastError, "GetData: Illegal parameter (2)");
    ASSERT_TRUE(OpenAnalysed(wave, dir / "src.wav"));
    const DataBuffer buffer = wave.GetData(0, 6);
    ASSERT_TRUE(buffer) << wave.lastError;
    EXPECT_EQ(BufferBytes(buffer), Slice(body, 0, 6));
}

TEST(GetData, RequiresEightKilohertzMonoSource)
{
    // The first three sources each miss one property: rate, channel count or sample size. The last
    // has the right format but is never analysed, so nothing grants the call.
    const struct Case {
        const char* name;
        Bytes file;
        bool analyse;
    } cases[] = {
        {"16 kHz mono", PcmFile(1, 16000, Noise(20)), true},
        {"8 kHz stereo", PcmFile(2, 8000, Noise(20)), true},
        {"8 kHz 8-bit", WaveBuilder().Format(1, 1, 8000, 8).Data(Noise(10)).Build(), true},
        {"8 kHz mono, not analysed", PcmFile(1, 8000, Noise(20)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir / "src.wav", c.file);
        WaveFile wave;
        ASSERT_EQ(wave.Open(dir / "src.wav"), 1);
        int formatRead = 0;
        // Whatever Analyse says of the format, GetData must refuse the source.
        if (c.analyse)
            static_cast<void>(wave.Analyse(formatRead));
        // {0, 0} is a valid request for any usable source, so the failure can only stem from the
        // source, as message (1) instead of (2) confirms.
        EXPECT_FALSE(wave.GetData(0, 0));
        EXPECT_EQ(wave.lastError, "GetData: Illegal function call (1)");
        EXPECT_EQ(wave.allowedOps, IsOpen);
    }
}

TEST(GetData, SecondCallNeedsNewAnalyse)
{
    TempDir dir;
    WriteFile(dir / "src.wav", PcmFile(1, 8000, Noise(20)));
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, dir / "src.wav"));
    ASSERT_TRUE(wave.GetData(0, 4)) << wave.lastError;
    EXPECT_FALSE(wave.GetData(0, 4));
    EXPECT_EQ(wave.lastError, "GetData: Illegal function call (1)");
    EXPECT_EQ(wave.allowedOps, IsOpen);
    int formatRead = 0;
    // Analyse alone restores the grant; the file needn't be opened again.
    ASSERT_EQ(wave.Analyse(formatRead), 1);
    EXPECT_TRUE(wave.GetData(0, 4)) << wave.lastError;
    // A bit set by the caller serves as well.
    wave.allowedOps |= CanConvertToALaw;
    // The call before left only IsOpen, so CanConvertToALaw by itself is enough: GetData has no
    // bit of its own and goes by this one.
    EXPECT_TRUE(wave.GetData(0, 4)) << wave.lastError;
}

TEST(GetData, BodyThatEndsEarlyIsWhatTheFileHolds)
{
    // 1000 bytes declared, 100 held: the whole body is the 100 bytes, and a
    // range beyond them is outside the body.
    TempDir dir;
    const Bytes body = RandomBytes(100, 12);
    WaveBuilder().Pcm(1, 8000).DataBytes(body, 1000).WriteTo(dir / "src.wav");
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, dir / "src.wav"));
    // dataSize keeps what the header declares, while dataHeld is what the file really contains.
    // GetData measures ranges against dataHeld.
    EXPECT_EQ(wave.dataSize, 1000u);
    EXPECT_EQ(wave.dataHeld, 100u);
    const DataBuffer whole = wave.GetData(0, 0);
    ASSERT_TRUE(whole) << wave.lastError;
    EXPECT_EQ(BufferBytes(whole), body);
    // {90, 102} starts inside the body and ends 2 bytes beyond it. {0, 1000} fits the declared
    // size but is refused all the same. {98, 100} is the last sample held.
    const struct Case {
        uint32_t from;
        uint32_t to;
        bool succeeds;
    } cases[] = {{90, 102, false}, {0, 1000, false}, {0, 100, true}, {98, 100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        ASSERT_TRUE(OpenAnalysed(wave, dir / "src.wav"));
        const DataBuffer buffer = wave.GetData(c.from, c.to);
        if (c.succeeds) {
            ASSERT_TRUE(buffer) << wave.lastError;
            EXPECT_EQ(BufferBytes(buffer), Slice(body, c.from, c.to));
        } else {
            EXPECT_FALSE(buffer);
            EXPECT_EQ(wave.lastError, "GetData: Illegal parameter (2)");
        }
        EXPECT_EQ(wave.allowedOps, IsOpen);
    }
}

// ---- WritePcm16_8kHz_Mono ------------------------------------------------------------------

TEST(WritePcm16_8kHz_Mono, WritesHeaderThenBytesUnchanged)
{
    // A short even length, an odd one and one that runs past two blocks. The odd length shows that
    // the bytes are written as given, without rounding to samples.
    for (const size_t length : {size_t{10}, size_t{3}, 2 * BlockSize + 6}) {
        SCOPED_TRACE(length);
        TempDir dir;
        const Bytes bytes = RandomBytes(length, 13);
        // Never opened: this operation takes its samples from memory and needs neither a source
        // nor a bit from Analyse.
        WaveFile wave;
        wave.lastError = "stale";
        ASSERT_EQ(wave.WritePcm16_8kHz_Mono(dir / "out.wav", bytes.data(), static_cast<uint32_t>(length)), 1)
            << wave.lastError;
        EXPECT_EQ(wave.lastError, "");
        EXPECT_EQ(ReadFile(dir / "out.wav"), Concat({Pcm8kHeader(static_cast<uint32_t>(length)), bytes}));
    }
}

TEST(WritePcm16_8kHz_Mono, LengthZeroWritesBareHeader)
{
    TempDir dir;
    // A real pointer to nonzero bytes, so that anything written despite the length 0 would show up
    // in the file.
    const uint8_t unused[2] = {0x11, 0x22};
    WaveFile wave;
    ASSERT_EQ(wave.WritePcm16_8kHz_Mono(dir / "out.wav", unused, 0), 1) << wave.lastError;
    const Bytes out = ReadFile(dir / "out.wav");
    EXPECT_EQ(out, Pcm8kHeader(0));
    EXPECT_EQ(out.size(), 44u);
    // With no data the RIFF size still counts "WAVE", the format chunk and the data header: 4 + 24
    // + 8.
    EXPECT_EQ(GetU32(out, 4), 36u);
}

TEST(WritePcm16_8kHz_Mono, LeavesObjectUnchanged)
{
    TempDir dir;
    WaveBuilder().Pcm(1, 8000).Chunk("LIST", Bytes(4, 'L')).Data(Noise(20)).WriteTo(dir / "src.wav");
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, dir / "src.wav"));
    // Noted before the call, since this operation must hand the bits back as they were, unlike
    // those that reset them to IsOpen.
    const uint32_t bits = wave.allowedOps;
    const Bytes bytes = RandomBytes(8, 14);
    ASSERT_EQ(wave.WritePcm16_8kHz_Mono(dir / "out.wav", bytes.data(), 8), 1) << wave.lastError;
    EXPECT_EQ(wave.allowedOps, bits);
    EXPECT_EQ(wave.fileName, dir / "src.wav");
    // 40 is the source's size, 20 samples of 2 bytes; the 8 bytes just written must not replace
    // it.
    EXPECT_EQ(wave.dataSize, 40u);
    // The source is still ready for the operation Analyse granted.
    EXPECT_TRUE(wave.GetData(0, 0)) << wave.lastError;
}

TEST(WritePcm16_8kHz_Mono, ReportsDestinationThatCannotBeCreated)
{
    TempDir dir;
    const Bytes bytes = RandomBytes(8, 16);
    WaveFile wave;
    EXPECT_EQ(wave.WritePcm16_8kHz_Mono(dir / "missing/out.wav", bytes.data(), 8), 0);
    EXPECT_EQ(wave.lastError, "WritePcm16_8kHz_Mono: Cannot open destination file (2)");
    // The missing directory is not created on the way to the failure.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

// ---- Cutting ---------------------------------------------------------------------------------

TEST(Cutting, GetDataThenWritePcmOnSameObject)
{
    TempDir dir;
    const Bytes body = SampleBytes(Noise(4000, 17));
    WaveBuilder().Pcm(1, 8000).Chunk("data", body).WriteTo(dir / "prepared.wav");
    WaveFile wave;
    ASSERT_TRUE(OpenAnalysed(wave, dir / "prepared.wav"));
    // Bytes 1000 to 7000 of 8000, both even: 6000 bytes, or 3000 samples, from the middle of the
    // body, so a wrong offset at either end changes the result.
    const uint32_t from = 1000;
    const uint32_t to = 7000;
    const DataBuffer selection = wave.GetData(from, to);
    ASSERT_TRUE(selection) << wave.lastError;
    // GetData has reset the bits to IsOpen by now. The write needs none, so the same object can go
    // on without another Analyse.
    ASSERT_EQ(wave.WritePcm16_8kHz_Mono(dir / "cut.wav", selection.data(), to - from), 1) << wave.lastError;

    EXPECT_EQ(ReadFile(dir / "cut.wav"), Concat({Pcm8kHeader(to - from), Slice(body, from, to)}));

    // The cut file is itself a source ready for the next steps.
    ASSERT_TRUE(OpenAnalysed(wave, dir / "cut.wav"));
    // Besides the A-law conversion this bit admits GetData, so the cut file can be converted or
    // cut again.
    EXPECT_NE(wave.allowedOps & CanConvertToALaw, 0u);
    const DataBuffer whole = wave.GetData(0, 0);
    ASSERT_TRUE(whole) << wave.lastError;
    EXPECT_EQ(BufferBytes(whole), Slice(body, from, to));
}
