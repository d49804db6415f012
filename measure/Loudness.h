#pragma once

// ITU-R BS.1770 loudness over a signal that arrives in pieces, through
// libebur128: the integrated loudness (EBU R128 gating), the loudness range
// and the true peak.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace sonaris {

struct Loudness {
    // None where the signal holds no gated block of 0.4 s (shorter, or
    // silent).
    std::optional<double> integratedLufs;
    // None for a signal shorter than the 3 s of one short-term block, or
    // without an integrated loudness.
    std::optional<double> rangeLu;
    // The highest of the channels' true peaks; none for digital silence.
    std::optional<double> truePeakDbtp;
};

class LoudnessMeter {
public:
    // False from ok() when libebur128 refuses the layout.
    LoudnessMeter(unsigned channels, uint32_t rate);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    bool ok() const;
    // `frames` interleaved frames of 16-bit samples.
    void Add(const int16_t* samples, size_t frames);
    Loudness Result() const;

private:
    // libebur128's state, whose type its header alone names.
    struct State;
    std::unique_ptr<State> state_;
    unsigned channels_;
    uint32_t rate_;
    uint64_t frames_ = 0;
};

} // namespace sonaris
