/*
 * Makes the announcement file for a target and decodes it again, so that the samples carry the
 * loss of the coding. MakeCallerSound writes a KOR file through the target's coder or, for a
 * target without one, builds an A-law WAVE file in memory. Both ways meet in DecodeAnnouncement,
 * which tells the two kinds apart by their content. TelephoneBand is a separate step that filters
 * samples to 300 to 3400 Hz.
 */
#include "CallerSound.h"

#include "TargetFacts.h"
#include "coders/Tessel.h"
#include "platform/Files.h"
#include "platform/ProgramVersion.h"
#include "wave/ALaw.h"
#include "wave/FileHandle.h"
#include "wave/WaveFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace sonaris {

namespace {

constexpr const char* kCallerFile = "_temp_caller.bin";

// The A-law body of a RIFF/WAVE file held in memory: the data chunk, as far
// as the file holds it.
bool ALawBody(const std::vector<uint8_t>& file, size_t& offset, size_t& size, std::string& why)
{
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
        why = "neither a KOR file nor a WAVE file";
        return false;
    }
    bool alaw = false;
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint32_t chunkSize = ReadU32(file.data() + at + 4);
        // Ten bytes suffice, as only the format tag behind the chunk header is read. The tag must
        // come before the data chunk, or the file is refused as not A-law.
        if (std::memcmp(file.data() + at, "fmt ", 4) == 0 && at + 10 <= file.size())
            alaw = ReadU16(file.data() + at + 8) == WaveFormat::kALaw;
        if (std::memcmp(file.data() + at, "data", 4) == 0) {
            if (!alaw) {
                why = "a WAVE file, but not A-law";
                return false;
            }
            offset = at + 8;
            // A chunk size larger than the rest of the file is cut to what is there.
            size = std::min<size_t>(chunkSize, file.size() - offset);
            return true;
        }
        // Chunks start at even offsets: one of 5 bytes at 12 is followed by the next at 12 + 8 + 5
        // + 1 = 26.
        at += 8 + size_t{chunkSize} + (chunkSize & 1);
    }
    why = "a WAVE file without data";
    return false;
}

} // namespace

bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes)
{
    FileHandle file = FileHandle::OpenForReading(path);
    const int64_t size = file.IsOpen() ? file.Size() : -1;
    if (size < 0)
        return false;
    bytes.resize(static_cast<size_t>(size));
    // A short read counts as failure, though `bytes` then already has the full size.
    return file.Read(bytes.data(), bytes.size()) == size;
}

bool DecodeAnnouncementPayload(const std::string& codec, const uint8_t* payload, size_t size,
                               std::vector<int16_t>& samples, std::string& why)
{
    // An empty codec name stands for A-law, one byte per sample; the other codecs take 16-bit
    // words.
    if (codec.empty()) {
        samples.resize(size);
        if (size != 0)
            DecodeALaw(payload, samples.data(), size);
        return true;
    }
    // An odd last byte is dropped: 7 bytes give 3 words.
    const size_t words = size / 2;
    if (codec == KorCodecPpcm16) {
        samples.resize(words);
        for (size_t i = 0; i < words; ++i)
            samples[i] = static_cast<int16_t>(ReadU16(payload + 2 * i));
        return true;
    }
    if (codec != KorCodecTessel) {
        why = "unknown codec \"" + codec + "\"";
        return false;
    }
    std::vector<uint16_t> wordValues(words);
    for (size_t i = 0; i < words; ++i)
        wordValues[i] = ReadU16(payload + 2 * i);
    if (!TesselDecode(wordValues.data(), wordValues.size(), TesselDefaultBitRate, samples)) {
        why = "the Tessel codec cannot start";
        return false;
    }
    return true;
}

bool DecodeAnnouncement(const std::vector<uint8_t>& file, std::vector<int16_t>& samples, std::string& why)
{
    if (IsKorFile(file.data(), file.size()))
        return DecodeAnnouncementPayload(KorCodec(file.data()), file.data() + KorFileHeader::Size,
                                         file.size() - KorFileHeader::Size, samples, why);
    size_t offset = 0;
    size_t size = 0;
    // The offset and size are set only when ALawBody succeeds, so the order of the two calls
    // matters.
    return ALawBody(file, offset, size, why) && DecodeAnnouncementPayload({}, file.data() + offset, size, samples, why);
}

CallerSound MakeCallerSound(TargetType target, const std::string& mix, const std::string& workDir,
                            const std::string& coderDir, const OutputEnvironment& environment, WaveFile& wave)
{
    CallerSound sound;
    const TargetFacts& facts = FactsOf(target);
    if (facts.coder) {
        wave.Close();
        const std::string encoded = workDir + kCallerFile;
        sound.failure = WriteKorFile(target, mix, workDir + facts.coder->output, encoded, coderDir, environment, wave);
        if (sound.failure.empty() && !ReadWhole(encoded, sound.file))
            sound.failure = "Cannot read " + encoded;
        // Both work files are removed whether or not the coder succeeded, and only after the
        // result has been read into memory.
        RemoveFile(encoded);
        RemoveFile(workDir + facts.coder->output);
    } else {
        int formatRead = 0;
        DataBuffer data;
        // The comma drops Analyse's return value; formatRead decides. If either step fails, `data`
        // stays empty and the function returns with wave's message.
        if (wave.Open(mix) && (static_cast<void>(wave.Analyse(formatRead)), formatRead == 1))
            data = wave.GetData(0, 0);
        if (!data) {
            sound.failure = wave.lastError;
            wave.Close();
            return sound;
        }
        wave.Close();
        const uint32_t count = data.size / 2;
        std::optional<uint32_t> version;
        if (facts.versionChunk)
            version = environment.versionValue ? environment.versionValue() : ProgramVersionValue();
        // The length of the headers may depend on the version, so it is measured rather than
        // assumed before the samples are appended, one byte each.
        sound.file = ALawWaveHeaders(count, version);
        const size_t headers = sound.file.size();
        sound.file.resize(headers + count);
        for (uint32_t i = 0; i < count; ++i)
            sound.file[headers + i] = EncodeALaw(static_cast<int16_t>(ReadU16(data.data() + 2 * i)));
    }
    // Decodes the very bytes in sound.file. On failure no partial samples remain, while the file's
    // bytes are kept.
    if (sound.failure.empty() && !DecodeAnnouncement(sound.file, sound.samples, sound.failure))
        sound.samples.clear();
    return sound;
}

std::vector<int16_t> TelephoneBand(const std::vector<int16_t>& samples)
{
    // A windowed-sinc band-pass of 129 taps (Blackman window): the ideal
    // response is the difference of two low-passes at the band's edges.
    constexpr int kTaps = 129;
    constexpr int kCentre = kTaps / 2;
    // Band edges as fractions of the 8000 Hz sampling rate, 0.0375 and 0.425; samples at another
    // rate would be filtered at other frequencies.
    constexpr double kLow = 300.0 / 8000.0;
    constexpr double kHigh = 3400.0 / 8000.0;
    double h[kTaps];
    for (int i = 0; i < kTaps; ++i) {
        const int n = i - kCentre;
        // At n = 0 the quotient would be 0 / 0; its limit is 2 * (0.425 - 0.0375) = 0.775.
        const double ideal =
            n == 0 ? 2.0 * (kHigh - kLow)
                   : (std::sin(2.0 * std::numbers::pi * kHigh * n) - std::sin(2.0 * std::numbers::pi * kLow * n)) /
                         (std::numbers::pi * n);
        const double x = 2.0 * std::numbers::pi * i / (kTaps - 1);
        // Falls to 0 at both ends and is 1 at the centre tap: 0.42 + 0.5 + 0.08.
        const double window = 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
        h[i] = ideal * window;
    }
    std::vector<int16_t> out(samples.size());
    const auto count = static_cast<long>(samples.size());
    for (long k = 0; k < count; ++k) {
        double sum = 0.0;
        for (int i = 0; i < kTaps; ++i) {
            // Adding kCentre takes out the filter's delay of 64 samples, so out[k] lines up with
            // samples[k]. The index is signed because it goes below 0 at the start; positions
            // outside the recording count as silence.
            const long at = k + kCentre - i;
            if (at >= 0 && at < count)
                sum += h[i] * samples[static_cast<size_t>(at)];
        }
        // The filter can overshoot at loud passages, so the sum is limited before it is narrowed
        // to 16 bits.
        out[static_cast<size_t>(k)] = static_cast<int16_t>(std::clamp(std::lround(sum), -32768L, 32767L));
    }
    return out;
}

} // namespace sonaris
