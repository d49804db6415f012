// FIR filtering with coefficients designed on each call.

#include "Filter.h"
#include "Operation.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace sonaris {

namespace {

// The allocations after the headers have failures of their own before the
// write error.
constexpr int kFilterNoCoefficients = 10;
constexpr int kFilterNoHistory = 11;
constexpr auto kFilter = StandardMessages("Filter", CanFilter, {.writeError = kFilterNoHistory + 1});
// After the read error.
constexpr int kFilterOrderTooHigh = kFilter.readError + 1;

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

double Sinc(double x) { return x == 0.0 ? 1.0 : std::sin(x) / x; }

} // namespace

void DesignFilter(double* h, uint32_t f1, uint32_t f2, uint32_t rate, uint32_t order, bool window)
{
    const double w1 = static_cast<double>(f1) / static_cast<double>(rate);
    const double w2 = static_cast<double>(f2) / static_cast<double>(rate);
    h[0] = w2 == 0.0 ? 2.0 * w1 : (1.0 + 2.0 * w1) - 2.0 * w2;
    for (uint32_t i = 1; i <= order; ++i) {
        const double di = static_cast<double>(i);
        h[i] = 4.0 * (w1 * Sinc((kTwoPi * di) * w1) - w2 * Sinc((kTwoPi * di) * w2));
        if (window)
            h[i] *= Sinc((kPi * di) / static_cast<double>(order));
    }
}

FirFilter::FirFilter(const double* h, uint32_t order, double* history) : h_(h), order_(order), history_(history)
{
    std::fill(history_, history_ + order_, 0.0);
}

namespace {

// One output per lane: x[k]·h[0] + x[k−1]·h[1] + … in tap order. `Lanes`
// outputs are computed side by side, their sums held in registers across all
// taps: enough independent sums to keep the adders busy while each waits for
// the one before it.
template <size_t Lanes>
[[gnu::always_inline]] inline void FilterTileOf(const double* tile, size_t count, const double* h, uint32_t order,
                                                int16_t* out)
{
    size_t j = 0;
    for (; j + Lanes <= count; j += Lanes) {
        double sums[Lanes] = {};
        for (uint32_t i = 0; i <= order; ++i) {
            const double hi = h[i];
            const double* x = tile + j - i;
            for (size_t k = 0; k < Lanes; ++k)
                sums[k] += x[k] * hi;
        }
        for (size_t k = 0; k < Lanes; ++k)
            out[j + k] = SaturateToSample(sums[k]);
    }
    for (; j < count; ++j) {
        // Taps reach back into the history before the tile.
        const double* x = tile + j;
        double sum = 0.0;
        for (uint32_t i = 0; i <= order; ++i)
            sum += x[-static_cast<ptrdiff_t>(i)] * h[i];
        out[j] = SaturateToSample(sum);
    }
}

using TileFilter = void (*)(const double*, size_t, const double*, uint32_t, int16_t*);

void FilterTilePlain(const double* tile, size_t count, const double* h, uint32_t order, int16_t* out)
{
    FilterTileOf<32>(tile, count, h, order, out);
}

// Versions for the wider registers of x86-64, chosen once at run time; other
// processors and Windows builds take the plain one. An AVX-512 register holds
// 8 sums, so 64 lanes keep 8 of them going; 32 fill 8 of AVX2's 16.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(_WIN32)
__attribute__((target("avx512f"))) void FilterTileAvx512(const double* tile, size_t count, const double* h,
                                                         uint32_t order, int16_t* out)
{
    FilterTileOf<64>(tile, count, h, order, out);
}

__attribute__((target("avx2"))) void FilterTileAvx2(const double* tile, size_t count, const double* h, uint32_t order,
                                                    int16_t* out)
{
    FilterTileOf<32>(tile, count, h, order, out);
}

TileFilter ChooseTileFilter()
{
    if (__builtin_cpu_supports("avx512f"))
        return FilterTileAvx512;
    if (__builtin_cpu_supports("avx2"))
        return FilterTileAvx2;
    return FilterTilePlain;
}
#else
TileFilter ChooseTileFilter() { return FilterTilePlain; }
#endif

void FilterTile(const double* tile, size_t count, const double* h, uint32_t order, int16_t* out)
{
    static const TileFilter chosen = ChooseTileFilter();
    chosen(tile, count, h, order, out);
}

} // namespace

void FirFilter::Process(const int16_t* in, size_t count, int16_t* out)
{
    double* tile = history_ + order_;
    while (count > 0) {
        const size_t n = std::min(count, Tile);
        for (size_t j = 0; j < n; ++j)
            tile[j] = in[j];
        FilterTile(tile, n, h_, order_, out);
        std::memmove(history_, history_ + n, order_ * sizeof(double));
        in += n;
        out += n;
        count -= n;
    }
}

int WaveFile::Filter(const std::string& dest, uint32_t f1, uint32_t f2, uint32_t order, int window)
{
    const auto& m = kFilter;
    if (!TakeRequiredBit(m))
        return 0;
    if (order > MaxFilterOrder)
        return Fail(m, "Order too high", kFilterOrderTooHigh);
    if (!OpenDestination(dest, m))
        return 0;
    // Whole samples only: an odd last byte is dropped.
    HeaderPlan plan;
    plan.dataSize = FitBody(plan, HeldUnits(2), 2);
    if (!CopyHeaders(m, plan))
        return 0;

    std::unique_ptr<double[]> h(new (std::nothrow) double[size_t{order} + 1]);
    if (!h) {
        AbandonDestination();
        return Fail(m, "Lack of memory", kFilterNoCoefficients);
    }
    std::unique_ptr<double[]> history(new (std::nothrow) double[FirFilter::HistorySize(order)]);
    if (!history) {
        AbandonDestination();
        return Fail(m, "Lack of memory", kFilterNoHistory);
    }
    DesignFilter(h.get(), f1, f2, format.samplesPerSec, order, window != 0);
    FirFilter fir(h.get(), order, history.get());

    const bool pumped = PumpBody(plan.dataSize, BlockSize, m, [&](size_t n) {
        fir.Process(ReadSamples(), SamplesIn(n), WriteSamples());
        return std::span<const uint8_t>(WriteBytes(), n);
    });
    return pumped ? FinishDestination(m) : 0;
}

} // namespace sonaris
