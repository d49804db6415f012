#include "TimeValue.h"

#include <cstdio>

namespace sonaris::convert {

namespace {

// Up to 18 digits fit into 64 bits together with the factor 16000 below.
constexpr size_t kMaxFractionDigits = 12;
constexpr uint64_t kMaxWholeSeconds = 1'000'000;

bool AllDigits(std::string_view text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return !text.empty();
}

std::optional<uint64_t> ParseDigits(std::string_view text)
{
    if (text.size() > 9 || !AllDigits(text))
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text)
        value = value * 10 + static_cast<uint64_t>(c - '0');
    return value;
}

TimeReading TooLarge()
{
    TimeReading reading;
    reading.tooLarge = true;
    return reading;
}

} // namespace

TimeReading ReadTime(std::string_view text)
{
    // Split off the fraction of the last field.
    std::string_view fraction;
    if (const size_t dot = text.find('.'); dot != std::string_view::npos) {
        fraction = text.substr(dot + 1);
        text = text.substr(0, dot);
        if (fraction.size() > kMaxFractionDigits || !AllDigits(fraction))
            return {};
    }
    // [[hours:]minutes:]seconds; fields after the first are below 60. The
    // whole seconds may be left out before a fraction: ".5" is half a second.
    uint64_t whole = 0;
    if (!text.empty() || fraction.empty()) {
        int fields = 0;
        while (true) {
            const size_t colon = text.find(':');
            const std::string_view digits = text.substr(0, colon);
            const auto field = ParseDigits(digits);
            // A first field of more digits than are read is a time too long.
            if (!field && fields == 0 && AllDigits(digits) && text.find_first_not_of("0123456789:") == text.npos)
                return TooLarge();
            if (!field || (fields > 0 && *field >= 60) || ++fields > 3)
                return {};
            whole = whole * 60 + *field;
            if (colon == std::string_view::npos)
                break;
            text = text.substr(colon + 1);
        }
    }
    if (whole > kMaxWholeSeconds)
        return TooLarge();

    uint64_t samples = whole * SamplesPerSecond;
    if (!fraction.empty()) {
        uint64_t digits = 0;
        uint64_t scale = 1;
        for (char c : fraction) {
            digits = digits * 10 + static_cast<uint64_t>(c - '0');
            scale *= 10;
        }
        // round(digits / scale × 8000), a half rounding up.
        samples += (digits * 2 * SamplesPerSecond + scale) / (2 * scale);
    }
    const uint64_t bytes = samples * BytesPerSample;
    if (bytes > LongestTimeBytes)
        return TooLarge();
    TimeReading reading;
    reading.bytes = static_cast<uint32_t>(bytes);
    return reading;
}

std::string FormatTime(uint64_t bytes)
{
    const uint64_t samples = bytes / BytesPerSample;
    const uint64_t whole = samples / SamplesPerSecond;
    // One sample is 125 µs: six decimals always suffice.
    uint64_t micro = (samples % SamplesPerSecond) * 125;
    if (micro == 0)
        return std::to_string(whole) + " s";
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(micro));
    std::string fraction(digits);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return std::to_string(whole) + "." + fraction + " s";
}

} // namespace sonaris::convert
