#include "SpeechTarget.h"

#include <algorithm>
#include <cmath>

namespace sonaris {

double LevelAfter(const LevelSetting& setting, double activeDbov)
{
    return activeDbov + 20.0 * std::log10(setting.gain / 256.0);
}

SpeechGain GainForSpeechLevel(const LevelSetting& atPeak, double activeDbov, double targetDbov)
{
    SpeechGain result;
    result.setting = atPeak;
    const double atCeiling = LevelAfter(atPeak, activeDbov);
    const double change = targetDbov - atCeiling;
    if (change < 0.0 && atPeak.gain > 0) {
        // The nearest gain the level adjustment has (whole 256ths), but at
        // least one: a section is lowered, never silenced.
        const double gain = std::round(atPeak.gain * std::pow(10.0, change / 20.0));
        result.setting.gain = static_cast<uint32_t>(std::max(1.0, gain));
    }
    result.levelDbov = LevelAfter(result.setting, activeDbov);
    result.shortDb = std::max(0.0, targetDbov - result.levelDbov);
    // Rounding the gain to 256ths misses the target by a few hundredths of
    // a dB either way: that is not falling short.
    if (change < 0.0)
        result.shortDb = 0.0;
    return result;
}

} // namespace sonaris
