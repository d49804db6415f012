#pragma once

// The FIR filter kernel: coefficient design and the filtering of sample arrays.

#include <cstddef>
#include <cstdint>

namespace sonaris {

// The highest order a filter may have. The chain uses 5 to 20; far beyond
// this, the taps and the history (8 bytes each) and the work per sample grow
// without bound and no useful filter gains anything.
inline constexpr uint32_t MaxFilterOrder = 1000;

// Designs order + 1 coefficients for edges f1 and f2 at `rate`: f2 = 0 gives a
// low-pass at f1, f1 = 0 a high-pass at f2, 0 < f1 < f2 a band-stop between
// them. h[0] is the centre tap; h[i] holds twice the ideal tap at distance i.
void DesignFilter(double* h, uint32_t f1, uint32_t f2, uint32_t rate, uint32_t order, bool window);

// Direct-form FIR over a stream of samples. Each output is the sum
// x[k]·h[0] + x[k−1]·h[1] + … + x[k−N]·h[N], added in exactly this order in
// double precision, truncated toward zero and clamped to 16 bits. Outputs are
// computed a tile at a time, side by side, which keeps that order per sample,
// so the result is bit-identical to the plain loop whatever the block sizes.
class FirFilter {
public:
    static constexpr size_t Tile = 256;
    // Doubles needed in the history array for a filter of `order`.
    static constexpr size_t HistorySize(uint32_t order) { return order + Tile; }

    // `h` holds order + 1 coefficients and `history` HistorySize(order)
    // doubles; both stay the caller's. The history starts as silence.
    FirFilter(const double* h, uint32_t order, double* history);

    void Process(const int16_t* in, size_t count, int16_t* out);

private:
    const double* h_;
    uint32_t order_;
    double* history_; // the last `order_` inputs, oldest first, then the tile
};

} // namespace sonaris
