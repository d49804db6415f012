#pragma once

// The figures of one file's sound: its speech level (P.56), its loudness
// (BS.1770), its peaks, noise floor and the silence around the speech. A
// recording is read as the converter reads it; an announcement file that
// Sonaris writes (MOH and LUN A-law WAVE, KOR and KOR_HQ) is decoded first.

#include "Loudness.h"
#include "wave/SpeechLevel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sonaris {

struct FileMeasurement {
    // What the file is: "recording", "MOH", "LUN", "KOR" or "KOR_HQ".
    std::string kind;
    uint32_t rate = 0;
    unsigned channels = 0;
    uint64_t frames = 0;
    // Of the channels' mean, as the preparation mixes them.
    SpeechLevel speech;
    // Of the channels as they are.
    Loudness loudness;

    double Seconds() const { return rate == 0 ? 0.0 : static_cast<double>(frames) / rate; }
};

// Both meters over interleaved 16-bit frames.
class SignalMeasure {
public:
    SignalMeasure(unsigned channels, uint32_t rate);
    void Add(const int16_t* samples, size_t frames);
    // `kind` names the file's kind in the result.
    FileMeasurement Result(std::string kind) const;

private:
    unsigned channels_;
    uint32_t rate_;
    uint64_t frames_ = 0;
    SpeechLevelMeter speech_;
    LoudnessMeter loudness_;
    std::vector<int16_t> mono_;
};

// False with `error` saying why when the file cannot be read.
bool MeasureFile(const std::string& path, FileMeasurement& result, std::string& error);

} // namespace sonaris
