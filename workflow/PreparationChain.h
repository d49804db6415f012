#pragma once

// The settings of the preparation's phases, shared by the wizard's file
// chain and the in-memory preparation.

#include <cstdint>

namespace sonaris {

struct FilterSetting {
    uint32_t f1;
    uint32_t f2;
    uint32_t order;
};

// DC correction and level adjustment of the recording: 2 dB below full scale.
inline constexpr int InputLevelIndex = 2;
// Low-pass before the rate conversion, at the recording's rate.
inline constexpr FilterSetting PreFilterSetting{3600, 0, 20};
// Low-pass after the conversion to 8 kHz.
inline constexpr FilterSetting PostFilterSetting{3200, 0, 10};
// Band-stop for the normal-quality voice-mail coder only.
inline constexpr FilterSetting ExtraFilterSetting{1050, 1900, 5};
// The prepared signal's peak: 14 dB below full scale.
inline constexpr int NormalLevelIndex = 14;

} // namespace sonaris
