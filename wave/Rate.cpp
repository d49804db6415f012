// Sample-rate conversion: 22050 and 44100 Hz to 24000 and 48000 Hz by 12/11
// interpolation, and integer multiples of 8000 Hz to 8000 Hz by averaging.

#include "Rate.h"
#include "Kernels.h"
#include "Operation.h"

namespace sonaris {

namespace {

// Number 4 is not used; the reading of the body has failures of its own
// between the header failures and the write error.
constexpr int kConvertToEvenShortPiece = 11;
constexpr int kConvertToEvenShortLastPiece = 12;
constexpr auto kConvertToEven = StandardMessages("ConvertToEven", CanConvertToEven,
                                                 {.firstHeader = 5, .writeError = kConvertToEvenShortLastPiece + 1});

// Numbers 4 to 10 are not used.
constexpr auto kConvertTo8kHz = StandardMessages("ConvertTo8kHz", CanConvertTo8kHz, {.firstHeader = 11});

// The interpolation reads whole groups: 600 groups of 22 bytes per piece.
constexpr uint32_t kEvenGroupBytes = 2 * EvenGroupIn;
constexpr uint32_t kEvenPieceBytes = 600 * kEvenGroupBytes;

template <unsigned N>
void AverageGroupsOf(int16_t* samples, size_t groups)
{
    for (size_t g = 0; g < groups; ++g) {
        int32_t sum = 0;
        for (unsigned k = 0; k < N; ++k)
            sum += samples[g * N + k];
        samples[g] = static_cast<int16_t>(sum / static_cast<int32_t>(N));
    }
}

} // namespace

void InterpolateToEven(int16_t& carry, const int16_t* in, size_t groups, int16_t* out)
{
    ActiveKernels().interpolateToEven(carry, in, groups, out);
}

void InterpolateToEvenPlain(int16_t& carry, const int16_t* in, size_t groups, int16_t* out)
{
    int32_t previous = carry;
    for (size_t g = 0; g < groups; ++g) {
        const int16_t* x = in + g * EvenGroupIn;
        int16_t* y = out + g * EvenGroupOut;
        y[0] = static_cast<int16_t>(previous);
        int32_t before = previous;
        for (int j = 1; j <= 11; ++j) {
            const int32_t current = x[j - 1];
            y[j] = static_cast<int16_t>(before + (current - before) * (12 - j) / 12);
            before = current;
        }
        previous = x[EvenGroupIn - 1];
    }
    carry = static_cast<int16_t>(previous);
}

void AverageGroups(int16_t* samples, size_t groups, unsigned groupSize)
{
    ActiveKernels().averageGroups(samples, groups, groupSize);
}

void AverageGroupsPlain(int16_t* samples, size_t groups, unsigned groupSize)
{
    // The common group sizes get their own loops so the division is by a constant.
    switch (groupSize) {
    case 2: return AverageGroupsOf<2>(samples, groups);
    case 3: return AverageGroupsOf<3>(samples, groups);
    case 4: return AverageGroupsOf<4>(samples, groups);
    case 5: return AverageGroupsOf<5>(samples, groups);
    case 6: return AverageGroupsOf<6>(samples, groups);
    default: break;
    }
    for (size_t g = 0; g < groups; ++g) {
        int32_t sum = 0;
        for (unsigned k = 0; k < groupSize; ++k)
            sum += samples[g * groupSize + k];
        samples[g] = static_cast<int16_t>(sum / static_cast<int32_t>(groupSize));
    }
}

int WaveFile::ConvertToEven(const std::string& dest)
{
    const auto& m = kConvertToEven;
    if (!BeginDestination(dest, m))
        return 0;
    // Whole groups after the first sample; the rest of the body is dropped.
    // The result is 12/11 of the source: near 4 GiB it converts only as far
    // as the sizes still fit their 32 bits, so the headers state what is written.
    HeaderPlan plan;
    plan.editFormat = [](WaveFormat& f) {
        f.samplesPerSec = EvenRateOf(f.samplesPerSec);
        f.avgBytesPerSec = 2 * f.samplesPerSec;
    };
    const auto groups = static_cast<uint32_t>(EvenGroupsFitting(dataHeld / 2, RiffSizeOf(plan, 0)));
    plan.dataSize = 24 * groups;
    if (!CopyHeaders(m, plan))
        return 0;

    ReadBodyBlock(2);
    int16_t carry = ReadSamples()[0];
    uint64_t bytesLeft = static_cast<uint64_t>(groups) * kEvenGroupBytes;
    while (bytesLeft > 0) {
        const bool lastPiece = bytesLeft <= kEvenPieceBytes;
        const auto piece = static_cast<size_t>(lastPiece ? bytesLeft : kEvenPieceBytes);
        if (ReadBodyBlock(piece) != piece) {
            AbandonDestination();
            return Fail(m, "Error while reading data",
                        lastPiece ? kConvertToEvenShortLastPiece : kConvertToEvenShortPiece);
        }
        const size_t pieceGroups = piece / kEvenGroupBytes;
        InterpolateToEven(carry, ReadSamples(), pieceGroups, WriteSamples());
        if (!WriteDestination(WriteBytes(), pieceGroups * 2 * EvenGroupOut, m))
            return 0;
        bytesLeft -= piece;
    }
    return FinishDestination(m);
}

int WaveFile::ConvertTo8kHz(const std::string& dest)
{
    const auto& m = kConvertTo8kHz;
    if (!BeginDestination(dest, m))
        return 0;
    // A rate that is no multiple of 8000 only arrives through a bit set by
    // hand; it is averaged in groups of one rather than divided by zero.
    const unsigned groupSize = std::max(1u, format.samplesPerSec / 8000);
    const size_t groupBytes = 2 * size_t{groupSize};
    // Whole groups only: the samples of an incomplete last group are dropped.
    const uint32_t inputBytes = HeldUnits(static_cast<uint32_t>(groupBytes));
    HeaderPlan plan;
    plan.editFormat = [](WaveFormat& f) {
        f.samplesPerSec = 8000;
        f.avgBytesPerSec = 16000;
    };
    plan.dataSize = inputBytes / groupSize;
    if (!CopyHeaders(m, plan))
        return 0;

    // Blocks hold whole groups; a block cut short by a body that ended early
    // has its whole groups written before the read error.
    const bool pumped = PumpBody(inputBytes, BlockSize / groupBytes * groupBytes, m, [&](size_t n) {
        const size_t wholeGroups = n / groupBytes;
        AverageGroups(ReadSamples(), wholeGroups, groupSize);
        return std::span<const uint8_t>(ReadBytes(), 2 * wholeGroups);
    });
    return pumped ? FinishDestination(m) : 0;
}

} // namespace sonaris
