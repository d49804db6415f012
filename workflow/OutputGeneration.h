#pragma once

#include "KorHeader.h"
#include "Wizard.h"
#include "platform/SystemInfo.h"

#include <cstdint>
#include <functional>
#include <string>

namespace sonaris {

// Where the output generation takes the time, the program version and the
// coder libraries from; tests and the command-line converter replace them.
struct OutputEnvironment {
    std::function<LocalTime()> clock = CurrentLocalTime;
    // The version of the running program when not set.
    std::function<uint32_t()> versionValue;
    // The folder of coder_1.dll and coder_2.dll, ending in a separator; the
    // program directory when empty.
    std::string coderDir;
};

// What the output generation gives the page of step 5 to show.
struct OutputResult {
    bool written = false;
    // The text that reports the file written; none after a failure.
    TextId resultText{0};
};

// Turns _temp_mix.wav into `outputFile`, the file that the page of step 5
// names, in the form of the target type: A-law WAVE (MOH with the version
// chunk, LUN without) or a KOR file through a coder library. Runs once, on
// Ready.
OutputResult GenerateOutput(Wizard& wizard, const std::string& outputFile, const OutputEnvironment& environment);

// The output of a KOR or KOR_HQ target: the coder library of the target,
// loaded from `coderDir`, encodes the 8 kHz 16-bit mono WAVE file `input`
// into `coderOutput` (its own form: text or WAVE); `outputFile` gets the KOR
// header and the encoded words. `wave` is the wizard's WAVE object, used to
// read a coder's WAVE output. Returns the failure as the log states it, or
// nothing on success.
std::string WriteKorFile(TargetType target, const std::string& input, const std::string& coderOutput,
                         const std::string& outputFile, const std::string& coderDir,
                         const OutputEnvironment& environment, WaveFile& wave);

// The numbers of a coder's text output as 16-bit words: signed decimal
// integers separated by white space, each taken modulo 2^16, up to the end or
// the first place where no number can be read.
class CoderTextReader {
public:
    explicit CoderTextReader(std::FILE* file) : file_(file) { }
    bool Next(uint16_t& word);

private:
    std::FILE* file_;
};

} // namespace sonaris
