#pragma once

// Builds WAVE files for tests, byte by byte: chunks in any order, odd sizes,
// wrong declared sizes and files cut short.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace sonaris::test {

using Bytes = std::vector<uint8_t>;

inline void PutU16(Bytes& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void PutU32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline uint16_t GetU16(const Bytes& in, size_t at) { return static_cast<uint16_t>(in.at(at) | (in.at(at + 1) << 8)); }
inline uint32_t GetU32(const Bytes& in, size_t at)
{
    return static_cast<uint32_t>(in.at(at)) | (static_cast<uint32_t>(in.at(at + 1)) << 8) |
           (static_cast<uint32_t>(in.at(at + 2)) << 16) | (static_cast<uint32_t>(in.at(at + 3)) << 24);
}

// 16-bit little-endian samples as bytes, and back.
inline Bytes SampleBytes(std::span<const int16_t> samples)
{
    Bytes out;
    out.reserve(samples.size() * 2);
    for (int16_t s : samples)
        PutU16(out, static_cast<uint16_t>(s));
    return out;
}

inline std::vector<int16_t> SamplesOf(const Bytes& bytes, size_t from = 0, size_t to = SIZE_MAX)
{
    std::vector<int16_t> samples;
    to = std::min(to, bytes.size());
    for (size_t i = from; i + 1 < to; i += 2)
        samples.push_back(static_cast<int16_t>(GetU16(bytes, i)));
    return samples;
}

// A `fmt ` body of `size` bytes (16 for plain PCM, 18 with extraSize).
inline Bytes FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t size = 16)
{
    Bytes body;
    const uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
    PutU16(body, tag);
    PutU16(body, channels);
    PutU32(body, rate);
    PutU32(body, rate * blockAlign);
    PutU16(body, blockAlign);
    PutU16(body, bits);
    body.resize(std::max<size_t>(size, 0), 0);
    return body;
}

class WaveBuilder {
public:
    // A chunk with any identifier and body; `declaredSize` replaces the size
    // field when given. `pad` adds the RIFF pad byte after an odd body.
    WaveBuilder& Chunk(const std::string& id, Bytes body, std::optional<uint32_t> declaredSize = std::nullopt,
                       bool pad = false)
    {
        Bytes chunk(id.begin(), id.end());
        chunk.resize(4, ' ');
        PutU32(chunk, declaredSize.value_or(static_cast<uint32_t>(body.size())));
        chunk.insert(chunk.end(), body.begin(), body.end());
        if (pad && body.size() % 2 == 1)
            chunk.push_back(0);
        chunks_.insert(chunks_.end(), chunk.begin(), chunk.end());
        return *this;
    }

    WaveBuilder& Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits = 16, size_t size = 16)
    {
        return Chunk("fmt ", FormatBody(tag, channels, rate, bits, size));
    }
    WaveBuilder& Pcm(uint16_t channels, uint32_t rate) { return Format(1, channels, rate); }

    WaveBuilder& Data(std::span<const int16_t> samples) { return Chunk("data", SampleBytes(samples)); }
    WaveBuilder& Data(std::initializer_list<int16_t> samples)
    {
        return Data(std::span<const int16_t>(samples.begin(), samples.size()));
    }
    WaveBuilder& DataBytes(Bytes body, std::optional<uint32_t> declaredSize = std::nullopt)
    {
        return Chunk("data", std::move(body), declaredSize);
    }

    // The RIFF size field; by default the exact size of what follows it.
    WaveBuilder& RiffSize(uint32_t size)
    {
        riffSize_ = size;
        return *this;
    }
    // Keeps only the first `size` bytes of the finished file.
    WaveBuilder& CutTo(size_t size)
    {
        cutTo_ = size;
        return *this;
    }

    Bytes Build() const
    {
        Bytes out{'R', 'I', 'F', 'F'};
        PutU32(out, riffSize_.value_or(static_cast<uint32_t>(4 + chunks_.size())));
        out.insert(out.end(), {'W', 'A', 'V', 'E'});
        out.insert(out.end(), chunks_.begin(), chunks_.end());
        if (cutTo_ && *cutTo_ < out.size())
            out.resize(*cutTo_);
        return out;
    }

    void WriteTo(const std::filesystem::path& path) const;

private:
    Bytes chunks_;
    std::optional<uint32_t> riffSize_;
    std::optional<size_t> cutTo_;
};

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WaveBuilder::WriteTo(const std::filesystem::path& path) const { WriteFile(path, Build()); }

inline Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A standard mono or stereo 16-bit PCM file holding `samples` (interleaved).
inline Bytes PcmFile(uint16_t channels, uint32_t rate, std::span<const int16_t> samples)
{
    return WaveBuilder().Pcm(channels, rate).Data(samples).Build();
}

// Reproducible noise across the whole 16-bit range.
inline std::vector<int16_t> Noise(size_t count, uint32_t seed = 1, int amplitude = 32767)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> dist(-amplitude - 1, amplitude);
    std::vector<int16_t> samples(count);
    for (auto& s : samples)
        s = static_cast<int16_t>(std::max(-32768, std::min(32767, dist(rng))));
    return samples;
}

// The program's paths are UTF-8 on every system; these turn a path into its
// UTF-8 and back without the system's narrow code page (on Windows the ANSI
// one) in between.
inline std::string Utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
inline std::filesystem::path FromUtf8(const std::string& path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// A folder of its own for one test, removed when the test ends.
class TempDir {
public:
    TempDir()
    {
#if defined(_WIN32)
        // A new folder under a random name; made by this test alone, as
        // creating a folder that exists fails.
        std::random_device seed;
        std::mt19937_64 numbers((static_cast<uint64_t>(seed()) << 32) | seed());
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const std::filesystem::path folder = base / ("sonaris-test-" + std::to_string(numbers()));
            std::error_code error;
            if (std::filesystem::create_directory(folder, error))
                path_ = folder;
        }
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "sonaris-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
#endif
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // `name` (UTF-8) in the folder, as a UTF-8 path.
    std::string operator/(const std::string& name) const { return Utf8(path_ / FromUtf8(name)); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace sonaris::test
