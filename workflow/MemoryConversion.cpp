#include "MemoryConversion.h"

#include "LevelRules.h"
#include "SelectionRules.h"
#include "SignalPreparation.h"
#include "SourceCheck.h"
#include "SpeechTarget.h"
#include "TargetFacts.h"
#include "platform/ProgramVersion.h"
#include "wave/ALaw.h"
#include "wave/Mixing.h"
#include "wave/SampleStream.h"
#include "wave/SpeechLevel.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace sonaris {

namespace {

// One recording of the job: its file, its preparation and its section.
struct Source {
    WaveFile wave;
    std::unique_ptr<SignalPreparation> preparation;
    ByteRange range;
    // The section, when it is held.
    std::vector<int16_t> samples;
    LevelSetting level;
};

class MemoryConversion {
public:
    MemoryConversion(const std::string& workDir, const Job& job, const OutputEnvironment& environment,
                     const ConversionWording& wording, size_t sectionMemory, const StageProgress& progress)
        : workDir_(workDir),
          job_(job),
          environment_(environment),
          wording_(wording),
          sectionMemory_(sectionMemory),
          progress_(progress)
    {
    }

    std::optional<ConversionOutcome> Run(const std::string& source1, const std::string& source2,
                                         const std::string& outputFile, GivenRecordings given)
    {
        // Step 2: each recording is checked as it is chosen.
        if (!Check(channels_[0], source1, given[0], 1))
            return outcome_;
        if (two() && !Check(channels_[1], source2, given[1], 2))
            return outcome_;
        for (size_t i = 0; i < (two() ? 2 : 1); ++i)
            if (!channels_[i].preparation->Supported())
                return std::nullopt;

        if (!PrepareAndTrim() || !SetLevelsAndMix() || !Write(outputFile))
            return outcome_;
        Report(Stage::Writing, 1, "done");
        outcome_.ok = true;
        outcome_.lengthBytes = channels_[0].range.length();
        return outcome_;
    }

private:
    bool two() const { return job_.channel2.has_value(); }

    bool Check(Source& channel, const std::string& path, const GivenRecording* given, int number)
    {
        // A body given was opened by the caller, in the form the check accepts.
        if (given) {
            if (!LongEnough(given->body->BodyFormat(), given->body->BodyBytes()))
                return Fail(FailureKind::SourceRefused, number, TooShortMessage);
            channel.preparation = std::make_unique<SignalPreparation>(*given->body, job_.target);
            if (given->inputLevel)
                channel.preparation->UseInputLevel(*given->inputLevel);
            return true;
        }
        int formatRead = 0;
        if (!channel.wave.Open(path) || !channel.wave.Analyse(formatRead))
            return Fail(FailureKind::SourceRefused, number, channel.wave.lastError);
        if (!LongEnough(channel.wave.format, channel.wave.GetDataSize()))
            return Fail(FailureKind::SourceRefused, number, TooShortMessage);
        channel.preparation = std::make_unique<SignalPreparation>(channel.wave, job_.target);
        return true;
    }

    // Step 3: each recording prepared, its section kept. A preparation that
    // fails says so before a section that does not fit, as in the wizard.
    bool PrepareAndTrim()
    {
        Source& first = channels_[0];
        Source& second = channels_[1];
        std::optional<Refusal> why;
        std::optional<Refusal> why2;
        // Both sections are known from the recordings' lengths before any work.
        const auto section1 =
            ChannelOneSection(job_.channel1.selection, first.preparation->PreparedBytes(), job_.target, why);
        std::optional<ByteRange> section2;
        if (section1 && two())
            section2 = ChannelTwoSection(job_.channel2->selection, second.preparation->PreparedBytes(),
                                         section1->length(), job_.delay2, why2);
        // Two sections too long to hold together: channel 1 is read again
        // from its recording when it is needed, a piece at a time.
        streamFirst_ =
            section2 && !FactsOf(job_.target).coder && size_t{section1->length()} + section2->length() > sectionMemory_;
        if (!Prepare(first, streamFirst_ ? std::optional<ByteRange>() : section1, Stage::Preparing1, 1))
            return false;
        if (!section1)
            return Refuse(*why);
        first.range = *section1;
        if (!two())
            return true;

        if (!Prepare(second, section2, Stage::Preparing2, 2))
            return false;
        if (!section2)
            return Refuse(*why2);
        second.range = *section2;
        if (!InWholeSeconds(job_.delay2) && !DelayFits(job_.delay2, first.range.length(), second.range.length(), why))
            return Refuse(*why);
        return true;
    }

    bool Prepare(Source& channel, const std::optional<ByteRange>& section, Stage stage, int number)
    {
        Report(stage, 0, "preparing");
        std::string error;
        const ByteRange keep = section.value_or(ByteRange{});
        if (!channel.preparation->Run(keep.begin, keep.end, channel.samples, error,
                                      [&](double within, std::string_view doing) { Report(stage, within, doing); }))
            return Fail(FailureKind::PreparationFailed, number, error);
        Report(stage, 1, "prepared");
        return true;
    }

    // Step 4: the delay as the delay field takes it, the levels, the mix.
    bool SetLevelsAndMix()
    {
        Report(Stage::Cutting, 0, "cutting");
        const uint32_t length1 = channels_[0].range.length();
        if (two()) {
            const uint32_t delay = job_.delay2;
            const uint32_t length2 = channels_[1].range.length();
            if (delay != 0 && InWholeSeconds(delay))
                if (const auto refusal = DelayFieldRefusal(delay, length1, length2))
                    return Refuse(*refusal);
            if (const auto cutOff = CutOffAt(delay, length1, length2)) {
                outcome_.cutOff = cutOff;
                if (std::string notice = wording_.Notice(*cutOff); !notice.empty())
                    outcome_.notices.push_back(std::move(notice));
            }
        }
        Report(Stage::Mixing, 0, two() ? "mixing" : "setting the level");
        if (!SetLevel(channels_[0], job_.channel1, 1))
            return false;
        if (!two())
            return true;
        if (!SetLevel(channels_[1], *job_.channel2, 2))
            return false;
        // The reduction as the list of step 4 takes it.
        const auto reduction = static_cast<uint32_t>(LevelRules::ReductionOf(ReductionEntry(job_.reductionPercent)));
        const std::vector<int16_t>& overlay = channels_[1].samples;
        mixing_.emplace(channels_[0].range.length(), reinterpret_cast<const uint8_t*>(overlay.data()),
                        static_cast<uint32_t>(2 * overlay.size()), reduction, job_.delay2);
        if (!streamFirst_) {
            std::vector<int16_t>& mix = channels_[0].samples;
            mixing_->Process(mix.data(), mix.size());
            mixing_.reset();
            channels_[1].samples = {};
        }
        return true;
    }

    // The level of a section: its peak brought to the level asked, or its
    // speech to the speech level asked under that peak. A section that is
    // not held is measured as it is read again, and its level applied as it
    // is written.
    bool SetLevel(Source& channel, const ChannelSettings& settings, int number)
    {
        StreamLevelMeasure measure;
        std::optional<SpeechLevelMeter> speech;
        if (job_.speechLevelDbov)
            speech.emplace(8000);
        const auto add = [&](const int16_t* samples, size_t count) {
            measure.Add(samples, count);
            if (speech)
                speech->Add(samples, count);
        };
        const bool held = &channel != &channels_[0] || !streamFirst_;
        if (held) {
            add(channel.samples.data(), channel.samples.size());
        } else {
            std::string error;
            if (!channel.preparation->Stream(channel.range.begin, channel.range.end, add, error))
                return Fail(FailureKind::LevelFailed, number, error);
        }
        std::optional<LevelSetting> setting =
            LevelFor(measure.Finish(), -2 * LevelRules::ClampLevel(LevelStep(settings.levelDb)));
        if (!setting)
            return Fail(FailureKind::LevelFailed, number,
                        Format("Unable to set volume (%d): %s", number, "AdjustLevel: Level too low (5)"));
        // A section loud enough for a level has speech to measure.
        if (const auto active = speech ? speech->Result().activeDbov : std::nullopt) {
            const SpeechGain gain = GainForSpeechLevel(*setting, *active, *job_.speechLevelDbov);
            setting = gain.setting;
            (number == 1 ? outcome_.speech1 : outcome_.speech2) =
                ConversionOutcome::SpeechLevelReached{gain.levelDbov, gain.shortDb};
        }
        channel.level = *setting;
        if (held)
            ApplyLevel(channel.samples.data(), channel.samples.size(), setting->dc, setting->gain,
                       channel.samples.data());
        return true;
    }

    // Step 5: the output in the target's form.
    bool Write(const std::string& outputFile)
    {
        Report(Stage::Writing, 0, "writing");
        const std::vector<int16_t>& mix = channels_[0].samples;
        const uint32_t bytes = channels_[0].range.length();
        const TargetFacts& target = FactsOf(job_.target);
        if (target.coder) {
            const std::string input = workDir_ + TempFile::Mix;
            WaveFile wave;
            if (!wave.WritePcm16_8kHz_Mono(input, reinterpret_cast<const uint8_t*>(mix.data()), bytes))
                return Fail(FailureKind::OutputFailed, 0, wave.lastError);
            const std::string coderOutput = workDir_ + target.coder->output;
            const std::string failure =
                WriteKorFile(job_.target, input, coderOutput, outputFile,
                             environment_.coderDir.empty() ? workDir_ : environment_.coderDir, environment_, wave);
            return failure.empty() || Fail(FailureKind::OutputFailed, 0, failure);
        }
        std::optional<uint32_t> version;
        if (target.versionChunk)
            version = environment_.versionValue ? environment_.versionValue() : ProgramVersionValue();
        const std::vector<uint8_t> headers = ALawWaveHeaders(bytes / 2, version);
        FileHandle file = FileHandle::OpenForWriting(outputFile);
        bool written = file.IsOpen() && file.Truncate() && file.Write(headers.data(), headers.size());
        // Encoded a piece at a time: the output needs no second copy of the mix.
        std::vector<uint8_t> alaw(BlockSize);
        auto encode = [&](const int16_t* samples, size_t count) {
            for (size_t at = 0; written && at < count; at += alaw.size()) {
                const size_t n = std::min(alaw.size(), count - at);
                EncodeALaw(samples + at, alaw.data(), n);
                written = file.Write(alaw.data(), n);
            }
        };
        if (streamFirst_) {
            // Channel 1 read again: its level and the mix as each piece comes.
            Source& first = channels_[0];
            std::vector<int16_t> piece;
            std::string error;
            const bool read = first.preparation->Stream(
                first.range.begin, first.range.end,
                [&](const int16_t* samples, size_t count) {
                    piece.resize(count);
                    ApplyLevel(samples, count, first.level.dc, first.level.gain, piece.data());
                    mixing_->Process(piece.data(), count);
                    encode(piece.data(), count);
                },
                error);
            if (!read)
                return Fail(FailureKind::LevelFailed, 1, error);
        } else {
            encode(mix.data(), mix.size());
        }
        if (!written || !file.Close()) {
            outcome_.file = outputFile;
            return Fail(FailureKind::OutputFailed, 0, FileHandle::LastSystemError().message());
        }
        return true;
    }

    void Report(Stage stage, double within, std::string_view doing)
    {
        if (progress_)
            progress_(stage, within, doing);
    }

    bool Fail(FailureKind kind, int channel, std::string message)
    {
        outcome_.kind = kind;
        outcome_.channel = channel;
        outcome_.libraryMessage = std::move(message);
        outcome_.text = wording_.Failure(outcome_, job_);
        return false;
    }

    bool Refuse(const Refusal& refusal)
    {
        outcome_.refusal = refusal;
        return Fail(FailureKind::Refused, refusal.channel, {});
    }

    const std::string& workDir_;
    const Job& job_;
    const OutputEnvironment& environment_;
    const ConversionWording& wording_;
    // Bytes of the two sections that may be held together.
    size_t sectionMemory_;
    const StageProgress& progress_;
    Source channels_[2];
    // Channel 1 is not held but read again as it is needed.
    bool streamFirst_ = false;
    // The mix of channel 2 into a channel 1 that is written as it is read.
    std::optional<MixingStream> mixing_;
    ConversionOutcome outcome_;
};

} // namespace

std::optional<ConversionOutcome> ConvertInMemory(const std::string& workDir, const Job& job, const std::string& source1,
                                                 const std::string& source2, const std::string& outputFile,
                                                 const OutputEnvironment& environment, const ConversionWording& wording,
                                                 size_t sectionMemory, const StageProgress& progress,
                                                 GivenRecordings given)
{
    return MemoryConversion(workDir, job, environment, wording, sectionMemory, progress)
        .Run(source1, source2, outputFile, given);
}

} // namespace sonaris
