#pragma once

#include <cstdint>

namespace sonaris {

// How a level slider's position is shown: "- %d dB" with the number, on a
// colour that turns from green (quiet) through yellow to red (loud).
struct LevelColour {
    int decibels; // the number shown, 2 × −position
    uint8_t red;
    uint8_t green;
    uint8_t blue;

    static constexpr LevelColour For(int32_t position)
    {
        const int decibels = -2 * position;
        if (position >= -14 && position <= -9)
            return {decibels, 0, 200, 0};
        switch (position) {
        case -8: return {decibels, 150, 255, 50};
        case -7: return {decibels, 255, 255, 0};
        case -6: return {decibels, 255, 150, 50};
        case -5: return {decibels, 255, 100, 0};
        default: return {8, 255, 0, 50};
        }
    }
};

} // namespace sonaris
