#pragma once

#include "ProgramLog.h"
#include "platform/TextLibrary.h"
#include "wave/WaveFile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace sonaris {

class WizardPage;
class PlayerPanel;

enum TargetType : uint32_t {
    TargetNone = 0,
    TargetMoh = 1,
    TargetKor = 2,
    TargetKorHq = 3,
    TargetLun = 4,
};

// Prepared audio is 16-bit mono PCM at 8000 Hz.
inline constexpr uint32_t BytesPerSecond = 16000;
inline constexpr uint32_t BytesPerMillisecond = 16;

// Longest selection of a source for the target, in bytes of prepared data.
uint32_t MaxSelectionLength(uint32_t targetType);

// The temporary files of a conversion, all in the program directory.
namespace TempFile {
inline constexpr const char* Chunk = "_temp_chunk.wav";
inline constexpr const char* Mono = "_temp_mono.wav";
inline constexpr const char* Level = "_temp_level.wav";
inline constexpr const char* PreFilter = "_temp_prefilter.wav";
inline constexpr const char* Freq1 = "_temp_freq1.wav";
inline constexpr const char* Freq = "_temp_freq.wav";
inline constexpr const char* PostFilter = "_temp_postfilter.wav";
inline constexpr const char* Filter = "_temp_filter.wav";
inline constexpr const char* Res1 = "_temp_res1.wav";
inline constexpr const char* Res2 = "_temp_res2.wav";
inline constexpr const char* Cut1 = "_temp_cut1.wav";
inline constexpr const char* Cut2 = "_temp_cut2.wav";
inline constexpr const char* Vol1 = "_temp_vol1.wav";
inline constexpr const char* Vol2 = "_temp_vol2.wav";
inline constexpr const char* Mix = "_temp_mix.wav";
inline constexpr const char* ALaw = "_temp_alaw.wav";
inline constexpr const char* EncWav = "_temp_enc.wav";
inline constexpr const char* EncText = "_temp_enc.enc";
inline constexpr const char* Spectra = "f_bns_spectra.wav";

// In the order in which they are removed.
inline constexpr std::array<const char*, 19> All = {Chunk, Mono,  Level, PreFilter, Freq1, Freq,   PostFilter,
                                                    Filter, Res1, Res2,  Cut1,      Cut2,  Vol1,   Vol2,
                                                    Mix,   ALaw,  EncWav, EncText,  Spectra};
} // namespace TempFile

struct WindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The one shared state of the program: where it lives, its log and language,
// the user's choices so far, the conversion's file object and the open pages.
// Pages and jobs read and write the members directly.
struct ConversionState {
    std::string programDir; // always ends in a path separator
    std::string browserPath;
    ProgramLog logFile;
    uint16_t languageId = 0;
    int32_t languageIndex = 0;
    WindowRect windowRect;
    int32_t lunEnabled = 0;
    int32_t playbackAvailable = 0;
    int32_t languageUnset = 0;
    std::optional<TextLibrary> textLibrary;
    uint32_t step = 1;
    uint32_t targetType = TargetNone;
    int32_t sourceCount = 0;
    std::string sourceFile1;
    std::string sourceFile2;
    WaveFile wave;
    int32_t secondPass = 0;
    std::string preparedFile1;
    std::string preparedFile2;
    uint32_t selBegin1 = 0;
    uint32_t selEnd1 = 0;
    uint32_t selBegin2 = 0;
    uint32_t selEnd2 = 0;
    int32_t level1 = 0;
    int32_t level2 = 0;
    uint32_t delay2 = 0;
    int32_t reduction1 = 0;
    int32_t outputWritten = 0;
    WizardPage* stepInfoPage = nullptr;
    WizardPage* step1Page = nullptr;
    WizardPage* step2Page = nullptr;
    WizardPage* step3Page = nullptr;
    WizardPage* step4Page = nullptr;
    WizardPage* step5Page = nullptr;
    PlayerPanel* playerPanel = nullptr;

    // programDir followed by the name of a file.
    std::string PathOf(const char* name) const { return programDir + name; }

    // Removes every temporary file, silently skipping those that cannot be
    // removed. Writes nothing to the log and changes no member.
    void DeleteTemporaryFiles() const;
};

} // namespace sonaris
