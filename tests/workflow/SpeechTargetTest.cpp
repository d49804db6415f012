// The gain that brings a section's speech to a speech level, with its peak
// level as the ceiling.

#include "workflow/SpeechTarget.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sonaris {
namespace {

TEST(SpeechTarget, GainUnderTheCeiling)
{
    struct Case {
        const char* name;
        uint32_t gainAtPeak;
        double active; // before the setting
        double target;
        uint32_t gain;
        double level;
        double shortDb;
    };
    const Case cases[] = {
        {"6 dB too loud: lowered by 6 dB", 256, -20.0, -26.0, 128, -26.02, 0.0},
        {"on the target: as the peak sets it", 256, -26.0, -26.0, 256, -26.0, 0.0},
        {"4 dB too quiet: held at the peak level", 256, -30.0, -26.0, 256, -30.0, 4.0},
        // A gain of 51 brings a full-scale peak to −14 dBFS.
        {"the peak's gain shifts the level first", 51, -11.0, -26.0, 46, -25.91, 0.0},
        {"quiet after the peak's gain: short by the rest", 51, -18.0, -26.0, 51, -32.01, 6.01},
        {"never silenced: at least a gain of one", 2, 0.0, -60.0, 1, -48.16, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SpeechGain gain = GainForSpeechLevel(LevelSetting{7, c.gainAtPeak}, c.active, c.target);
        EXPECT_EQ(gain.setting.gain, c.gain);
        EXPECT_EQ(gain.setting.dc, 7);
        EXPECT_NEAR(gain.levelDbov, c.level, 0.01);
        EXPECT_NEAR(gain.shortDb, c.shortDb, 0.01);
    }
}

// Whole 256ths of gain land within a few hundredths of a dB of the target
// whenever the gain stays above a few dozen.
TEST(SpeechTarget, NearestGain)
{
    for (double active = -30.0; active <= 0.0; active += 0.37) {
        const SpeechGain gain = GainForSpeechLevel(LevelSetting{0, 256}, active, -30.0);
        EXPECT_NEAR(gain.levelDbov, -30.0, 20.0 * std::log10(1.0 + 0.5 / gain.setting.gain) + 1e-9) << active;
        EXPECT_EQ(gain.shortDb, 0.0);
    }
}

} // namespace
} // namespace sonaris
