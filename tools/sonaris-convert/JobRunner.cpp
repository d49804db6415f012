#include "JobRunner.h"

#include "CoderCheck.h"
#include "EnglishWording.h"
#include "OutputFile.h"
#include "RecordingIntake.h"
#include "WorkFiles.h"
#include "wave/FileHandle.h"
#include "wave/WaveLayout.h"
#include "workflow/TargetFacts.h"

#include "decode/SourceDecoder.h"
#include "workflow/MemoryConversion.h"
#include "workflow/SignalPreparation.h"
#include "workflow/WizardDriver.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>

namespace sonaris::convert {

namespace {

// One recording of the job on its way into the chain.
struct Recording {
    // As the user named it.
    std::string given;
    // What its messages start with: nothing for the first recording.
    std::string prefix;
    // What it was before anything read it; none for a FIFO or a device.
    std::optional<FileStamp> stamp;
    // The recording opened once, and what its headers say when it is a WAVE
    // file; read by the engine in memory through the same handle.
    FileHandle file;
    std::optional<WaveLayout> layout;
    // The file that goes on: the recording, or a copy in the working folder,
    // whose name there starts with `copyBase`.
    std::string path;
    std::string copyBase;
    bool decode = false;
    // What the engine in memory reads instead of the file `path`: the
    // recording read through its decoder, or the WAVE file opened (taken to
    // the end of the file when its data runs there).
    std::unique_ptr<DecodedBody> decoded;
    // A WAVE file whose data runs to the end of the file, for its decoder.
    std::optional<DataRunningToEnd> toEnd;
    WaveFile wave;
    std::optional<GivenRecording> engineInput;
};

class Run {
public:
    Run(const Job& job, const RunSettings& settings, const JobProgress& progress, WorkFolder* spare)
        : job_(job), settings_(settings), progress_(progress), spare_(spare)
    {
        recordings_.emplace_back().given = job.channel1.source;
        if (job.channel2) {
            Recording& second = recordings_.emplace_back();
            second.given = job.channel2->source;
            second.prefix = "second recording " + job.channel2->source + ": ";
        }
    }

    JobResult Go()
    {
        // What can be known before any work is checked first.
        std::string error;
        if (!CoderAvailable(job_.target, settings_.environment.coderDir, error) ||
            !output_->Prepare(job_.output, error))
            return Fail(error);
        for (Recording& recording : recordings_) {
            recording.stamp = StampOf(recording.given);
            if (ReadOnce(recording.given))
                continue;
            recording.file = FileHandle::OpenForReading(recording.given);
            if (recording.file.IsOpen())
                recording.layout = ReadWaveLayout(recording.file);
            const std::string refusal =
                recording.layout ? RateRefusalOf(*recording.layout) : RateRefusalOf(recording.given);
            if (!refusal.empty())
                return Fail(recording.prefix + refusal);
        }

        for (size_t i = 0; i < recordings_.size(); ++i) {
            recordings_[i].copyBase = "recording" + std::to_string(i + 1);
            if (!TakeIn(recordings_[i]))
                return result_;
        }
        const bool two = recordings_.size() > 1;
        plan_.emplace(recordings_[0].decode, two, two && recordings_[1].decode);
        if (!Decode(recordings_[0], "source1.wav", Stage::Decoding1))
            return result_;
        result_.chainSource1 = recordings_[0].path;
        result_.decoded1 = recordings_[0].decode;
        if (two) {
            if (!Decode(recordings_[1], "source2.wav", Stage::Decoding2))
                return result_;
            result_.chainSource2 = recordings_[1].path;
            result_.decoded2 = recordings_[1].decode;
        }

        // The conversion writes into the output's temporary file, which
        // becomes the output once it is complete; into the working folder
        // when the output is a device or a FIFO, or the folder is kept with
        // the announcement. It runs in the engine asked for, but in the file
        // chain when a recording needs it.
        const bool inPlace = !output_->InPlace().empty() && !settings_.keepWork;
        // The working folder is made only for what needs a file there: the
        // announcement itself, a coder's files, the file chain's.
        if ((!inPlace || FactsOf(job_.target).coder || settings_.engine == ConversionEngine::FileChain) &&
            !HaveFolder())
            return result_;
        const std::string announcement =
            inPlace ? output_->InPlace() : folder_.path() + "announcement" + FactsOf(job_.target).extension;
        const StageProgress progress = [this](Stage stage, double within, std::string_view doing) {
            Report(stage, within, doing);
        };
        std::optional<ConversionOutcome> inMemory;
        if (settings_.engine == ConversionEngine::InMemory)
            inMemory = ConvertInMemory(folder_.path(), job_, result_.chainSource1, result_.chainSource2, announcement,
                                       settings_.environment, English(), settings_.sectionMemory, progress,
                                       {EngineInput(0), EngineInput(1)});
        // Only the conversion in memory sets a speech level.
        if (!inMemory && job_.speechLevelDbov)
            return Fail("this recording is converted through the file chain, which sets no speech level");
        if (!inMemory && !HaveFolder())
            return result_;
        chainRan_ = !inMemory;
        const ConversionOutcome outcome =
            inMemory ? *inMemory
                     : DriveWizard(folder_.path(), job_, result_.chainSource1, result_.chainSource2, announcement,
                                   settings_.environment, English(), progress);
        result_.notices.insert(result_.notices.end(), outcome.notices.begin(), outcome.notices.end());
        if (!outcome.ok)
            return FailInWork(outcome.text);
        if (const std::string changed = ChangedRecording(); !changed.empty())
            return Fail(changed);
        // A batch commits its outputs later, from its pool of syncs.
        bool written = inPlace ? output_->TakeInPlace(error) : output_->Write(announcement, error);
        if (written && !settings_.deferCommit)
            written = output_->Commit(error);
        if (!written)
            return Fail(error);
        result_.outputFolder = output_->Folder();
        if (settings_.deferCommit)
            result_.pendingOutput = std::move(output_);

        result_.ok = true;
        result_.lengthBytes = outcome.lengthBytes;
        result_.speech1 = outcome.speech1;
        result_.speech2 = outcome.speech2;
        if (settings_.keepWork)
            KeepFolder(IntermediatesKept());
        else
            RemoveFolder();
        return result_;
    }

private:
    const GivenRecording* EngineInput(size_t i) const
    {
        return i < recordings_.size() && recordings_[i].engineInput ? &*recordings_[i].engineInput : nullptr;
    }

    // The working folder, made when it is first needed; false when it
    // cannot be, and the job has failed.
    bool HaveFolder()
    {
        std::string error;
        if (!folder_.path().empty() || TakeFolder(error))
            return true;
        Fail(error);
        return false;
    }

    // A batch's worker lends its folder to the jobs it converts in memory
    // instead of having a folder made and removed for each.
    bool TakeFolder(std::string& error)
    {
        if (!spare_ || settings_.engine != ConversionEngine::InMemory)
            return folder_.Create(settings_.workRoot, job_.channel1.source, error);
        if (spare_->path().empty() && !spare_->Create(settings_.workRoot, job_.channel1.source, error))
            return false;
        folder_.Adopt(*spare_);
        borrowed_ = true;
        return true;
    }

    void RemoveFolder()
    {
        if (folder_.path().empty())
            return;
        if (borrowed_)
            folder_.EmptyInto(*spare_);
        else
            folder_.Remove();
    }

    // A FIFO or a device is read once, into the working folder; a WAVE file
    // whose data size is not what it holds is copied with what it holds.
    bool TakeIn(Recording& recording)
    {
        recording.path = recording.given;
        if (ReadOnce(recording.given)) {
            if (!HaveFolder())
                return false;
            const TakenRecording copy =
                CopyReadOnce(recording.given, folder_.path() + recording.copyBase +
                                                  std::filesystem::path(recording.given).extension().string());
            if (!copy.ok()) {
                // What the recording is, or is not, needs no look at the disk.
                copy.failedInWork() ? FailInWork(recording.prefix + copy.error) : Fail(recording.prefix + copy.error);
                return false;
            }
            recording.path = copy.path;
            if (const std::string refusal = RateRefusalOf(recording.path); !refusal.empty()) {
                Fail(recording.prefix + refusal);
                return false;
            }
        }
        if (recording.path != recording.given)
            recording.layout = ReadWaveLayout(recording.path);
        const DataToEnd toEnd = recording.layout ? DataToEndOf(*recording.layout) : DataToEnd{};
        if (!toEnd.notice.empty())
            result_.notices.push_back(recording.prefix + toEnd.notice);
        if (!toEnd.ok()) {
            Fail(recording.prefix + toEnd.error);
            return false;
        }
        // Such a file is read in place by the engine in memory, through its
        // decoder when it needs one, which reads it as if its sizes said what
        // it holds; the file chain reads a copy whose sizes say so.
        if (toEnd.used && !OpenForEngine(recording, toEnd.used)) {
            if (ReadsInPlace() && !ChainTakesAsIs(recording.path)) {
                recording.toEnd = DataRunningToEnd{recording.layout->dataHeader, *toEnd.used};
                recording.decode = true;
                return true;
            }
            if (!CopyWholeData(recording))
                return false;
        }
        if (recording.layout && !toEnd.used)
            OpenForEngine(recording, std::nullopt);
        recording.decode = !recording.engineInput && !ChainTakesAsIs(recording.path);
        return true;
    }

    // Whether the engine reads the recordings itself, in place or through
    // their decoders: the conversion in memory does.
    bool ReadsInPlace() const { return settings_.engine == ConversionEngine::InMemory; }

    // Opens a WAVE file for the engine in memory when the engine takes it as
    // it is: 16-bit PCM of one or two channels at one of its rates, its body
    // taken to `toEnd` bytes when its data runs to the end of the file (and
    // then one that it prepares: a longer one takes the file chain, which
    // reads a copy). The recording itself is read
    // through the handle its headers were read through.
    bool OpenForEngine(Recording& recording, std::optional<uint32_t> toEnd)
    {
        if (!ReadsInPlace() || (toEnd && !SignalPreparation::TakesBody(*toEnd, recording.layout->formatSize)))
            return false;
        FileHandle file = recording.path == recording.given && recording.file.IsOpen()
                              ? std::move(recording.file)
                              : FileHandle::OpenForReading(recording.path);
        int formatRead = 0;
        if (!recording.wave.OpenFrom(std::move(file), recording.path, toEnd) || !recording.wave.Analyse(formatRead) ||
            (recording.wave.format.channels != 1 && recording.wave.format.channels != 2))
            return false;
        recording.engineInput = GivenRecording{&recording.wave, std::nullopt};
        return true;
    }

    bool Decode(Recording& recording, const char* name, Stage stage)
    {
        if (!recording.decode)
            return true;
        Report(stage, 0, "decoding");
        const DecodeProgress progress = [&](double share) { Report(stage, share, "decoding"); };
        // The engine in memory reads the recording through its decoder: once
        // here, for its length and its level, and once more as it prepares
        // it. A recording longer than it prepares goes to the file chain as a
        // decoded copy.
        if (ReadsInPlace()) {
            DecodedSource decoded;
            std::unique_ptr<DecodedBody> body = DecodedBody::Open(recording.path, decoded, recording.toEnd);
            if (!body)
                return Refused(recording, decoded);
            InputLevelMeasure level(body->BodyFormat().channels);
            const bool read = body->Survey(
                [&](const int16_t* samples, size_t count) {
                    level.Add(samples, count);
                    return true;
                },
                progress, decoded);
            if (!read)
                return Refused(recording, decoded);
            if (SignalPreparation::TakesBody(body->BodyBytes(), body->FormatChunkBytes())) {
                recording.decoded = std::move(body);
                recording.engineInput = GivenRecording{recording.decoded.get(), level.Finish()};
                return true;
            }
        }
        if ((recording.toEnd && !CopyWholeData(recording)) || !HaveFolder())
            return false;
        const DecodedSource decoded = PrepareRecording(recording.path, folder_.path() + name, progress);
        if (!decoded.ok())
            return Refused(recording, decoded);
        recording.path = decoded.path;
        recording.decode = decoded.decoded;
        return true;
    }

    // A copy of a WAVE file whose data runs to the end of the file, with
    // sizes that say what it holds, for a reader that takes sizes as they are.
    bool CopyWholeData(Recording& recording)
    {
        if (!HaveFolder())
            return false;
        const TakenRecording whole = WholeDataOf(recording.path, folder_.path() + recording.copyBase + "-whole.wav");
        if (!whole.ok()) {
            whole.failedInWork() ? FailInWork(recording.prefix + whole.error) : Fail(recording.prefix + whole.error);
            return false;
        }
        recording.path = whole.path;
        recording.toEnd.reset();
        return true;
    }

    bool Refused(const Recording& recording, const DecodedSource& decoded)
    {
        // Only a decoded copy that cannot be written may be a full disk.
        decoded.refusal == DecodeRefusal::CannotWrite ? FailInWork(recording.prefix + decoded.error)
                                                      : Fail(recording.prefix + decoded.error);
        return false;
    }

    void Report(Stage stage, double within, std::string_view doing)
    {
        if (progress_ && plan_)
            progress_(plan_->ShareAt(stage, within), doing);
    }

    // Whether a kept working folder holds the file chain's files.
    bool IntermediatesKept() const { return chainRan_ || settings_.engine == ConversionEngine::FileChain; }

    void KeepFolder(bool intermediates)
    {
        folder_.Keep();
        result_.workFolder = folder_.path();
        result_.intermediatesKept = intermediates;
    }

    // The first recording that is no longer what it was at the start, as a
    // failure; empty when none changed.
    std::string ChangedRecording() const
    {
        for (const Recording& recording : recordings_) {
            if (!recording.stamp)
                continue;
            const auto now = StampOf(recording.given);
            if (!now || !SameStamp(*recording.stamp, *now))
                return recording.prefix + "the recording changed while it was being converted; nothing is written";
        }
        return {};
    }

    // A failure of the work in the working folder, where a full disk shows
    // as whatever failed first: the system's reason is found out then.
    JobResult FailInWork(const std::string& error)
    {
        if (folder_.path().empty())
            return Fail(error);
        const std::string reason = NoRoomReason(folder_.path());
        return Fail(reason.empty() ? error
                                   : "no room left for the working files in " + settings_.workRoot + ": " + reason);
    }

    // Keeps the log of a failed run for inspection (the whole working folder
    // with keepWork); a folder without a log goes. A recording that changed
    // meanwhile is the likelier reason for any failure.
    JobResult Fail(const std::string& error)
    {
        const std::string changed = ChangedRecording();
        result_.error = changed.empty() ? error : changed;
        if (folder_.path().empty())
            return result_;
        std::error_code ignored;
        if (settings_.keepWork) {
            KeepFolder(IntermediatesKept());
        } else if (std::filesystem::exists(folder_.path() + LogFileName, ignored)) {
            folder_.KeepOnly(LogFileName);
            KeepFolder(false);
        } else {
            RemoveFolder();
        }
        return result_;
    }

    const Job& job_;
    const RunSettings& settings_;
    const JobProgress& progress_;
    WorkFolder* spare_;
    bool borrowed_ = false;
    std::deque<Recording> recordings_;
    // Weights of the stages, once it is known which recordings need decoding.
    std::optional<StagePlan> plan_;
    // The file chain converted (asked for, or needed by a recording).
    bool chainRan_ = false;
    std::shared_ptr<OutputFile> output_ = std::make_shared<OutputFile>();
    WorkFolder folder_;
    JobResult result_;
};

} // namespace

JobResult RunJob(const Job& job, const RunSettings& settings, const JobProgress& progress, WorkFolder* spare)
{
    return Run(job, settings, progress, spare).Go();
}

void CommitOutput(JobResult& result)
{
    if (!result.pendingOutput)
        return;
    if (std::string error; !result.pendingOutput->Commit(error)) {
        result.ok = false;
        result.error = error;
        result.outputFolder.clear();
    }
    result.pendingOutput.reset();
}

} // namespace sonaris::convert
