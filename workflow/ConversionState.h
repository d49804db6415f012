#pragma once

#include "ProgramLog.h"
#include "platform/TextLibrary.h"
#include "wave/WaveFile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace sonaris {

// What the conversion makes. The numbers are those the settings, the log and
// the pages' radio buttons use.
enum class TargetType : uint32_t {
    None = 0,
    Moh = 1,
    Kor = 2,
    KorHq = 3,
    Lun = 4,
};

// The steps of the wizard; Written follows Ready on the output step.
enum class Step : uint32_t {
    None = 0,
    Target = 1,
    Sources = 2,
    Trim = 3,
    Levels = 4,
    Output = 5,
    Written = 6,
};

// The number of a step, as the log and the step header show it.
constexpr int StepNumber(Step step) { return static_cast<int>(step); }
constexpr uint32_t TargetNumber(TargetType target) { return static_cast<uint32_t>(target); }
// How tests and diagnostics show them.
inline std::ostream& operator<<(std::ostream& out, Step step)
{
    out << "step " << StepNumber(step);
    return out;
}
inline std::ostream& operator<<(std::ostream& out, TargetType target)
{
    out << "target " << TargetNumber(target);
    return out;
}

// Prepared audio is 16-bit mono PCM at 8000 Hz.
inline constexpr uint32_t BytesPerSecond = 16000;
inline constexpr uint32_t BytesPerMillisecond = 16;

// The longest file name that the check of a written file takes as portable,
// in characters, unless the setting NameLength says otherwise.
inline constexpr uint32_t DefaultPortableNameLength = 31;

// Longest selection of a source for the target, in bytes of prepared data.
uint32_t MaxSelectionLength(TargetType targetType);

// The temporary files of a conversion, all in the working folder (PathOf).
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
// Decoded copies of the sources in other formats; they stay for as long as
// their source is chosen, and go with the working folder.
inline constexpr const char* Decoded1 = "_source1.wav";
inline constexpr const char* Decoded2 = "_source2.wav";

// In the order in which they are removed.
inline constexpr std::array<const char*, 19> All = {Chunk,  Mono, Level,  PreFilter, Freq1,  Freq, PostFilter,
                                                    Filter, Res1, Res2,   Cut1,      Cut2,   Vol1, Vol2,
                                                    Mix,    ALaw, EncWav, EncText,   Spectra};
} // namespace TempFile

// How the preview of the levels step is heard: the mix as it is, or as the
// caller hears it from the telephone system (the output step's preview knows
// only this), and then through a telephone line's band or not.
struct CallerChoice {
    bool asCaller = false;
    bool telephoneBand = false;
};

struct WindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    // The settings held no position: the window opens centred instead.
    bool centre = false;
};

// One of the two sources of a conversion: the file the user chose, the file
// the chain reads (the same, or its decoded copy), its prepared 8 kHz form,
// the selected section of that (in bytes of prepared data), the level it is
// mixed at, and the file object on its cut section while the page of the
// levels step is open.
struct Channel {
    std::string chosenFile;
    std::string sourceFile;
    std::string preparedFile;
    uint32_t selBegin = 0;
    uint32_t selEnd = 0;
    int32_t level = 0;
    WaveFile section;

    uint32_t SelectionLength() const { return selEnd - selBegin; }
};

// The one shared state of the program: where it lives, its log and language,
// the user's choices so far and the conversion's file object. Pages and jobs
// read and write the members directly; the windows that show them are the
// window side's business and are not kept here.
struct ConversionState {
    // What ships with the program: text and coder libraries, help pages.
    std::string programDir; // always ends in a path separator
    // Where the temporary files go, ending in a path separator; empty: the
    // program folder. Start-up sets it to a folder of this run's own.
    std::string workDir;
    std::string browserPath;
    ProgramLog logFile;
    uint16_t languageId = 0;
    int32_t languageIndex = 0;
    WindowRect windowRect;
    bool lunEnabled = false;
    uint32_t portableNameLength = DefaultPortableNameLength;
    bool playbackAvailable = false;
    bool languageUnset = false;
    std::optional<TextLibrary> textLibrary;
    Step step = Step::Target;
    TargetType targetType = TargetType::None;
    int32_t sourceCount = 0;
    // A recording named when the program was started: the sources page takes
    // it as the one source the first time it opens.
    std::string proposedSource;
    // The folder the choosers open in: the one last chosen from, kept in the
    // settings for the next start; and the recordings chosen in this run,
    // the latest first.
    std::string lastFolder;
    std::vector<std::string> recentRecordings;
    // The conversion's file object: the source under test, the source being
    // prepared or cut, and the output's input.
    WaveFile wave;
    // False in the first pass of the trimming step, true in the second (the
    // second source of two).
    bool secondPass = false;
    std::array<Channel, 2> channels;
    uint32_t delay2 = 0;
    int32_t reduction1 = 0;
    bool outputWritten = false;
    CallerChoice callerPreview;

    // The channel whose source the trimming step works on in this pass.
    Channel& currentChannel() { return channels[secondPass ? 1 : 0]; }
    const Channel& currentChannel() const { return channels[secondPass ? 1 : 0]; }

    // The working folder (the program folder when none is set) followed by
    // the name of a file.
    std::string PathOf(const char* name) const { return (workDir.empty() ? programDir : workDir) + name; }

    // Removes every temporary file, silently skipping those that cannot be
    // removed. Writes nothing to the log and changes no member.
    void DeleteTemporaryFiles() const;
};

} // namespace sonaris
