#include "JobRunner.h"

#include "CoderCheck.h"
#include "EnglishWording.h"
#include "OutputFile.h"
#include "RecordingIntake.h"
#include "WorkFiles.h"
#include "workflow/TargetFacts.h"

#include "decode/SourceDecoder.h"
#include "workflow/MemoryConversion.h"
#include "workflow/WizardDriver.h"

#include <filesystem>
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
    // The file that goes on: the recording, or a copy in the working folder.
    std::string path;
    bool decode = false;
};

class Run {
public:
    Run(const Job& job, const RunSettings& settings, const JobProgress& progress)
        : job_(job), settings_(settings), progress_(progress)
    {
        recordings_.push_back({job.channel1.source, "", std::nullopt, {}, false});
        if (job.channel2)
            recordings_.push_back(
                {job.channel2->source, "second recording " + job.channel2->source + ": ", std::nullopt, {}, false});
    }

    JobResult Go()
    {
        // What can be known before any work is checked first.
        std::string error;
        if (!CoderAvailable(job_.target, settings_.environment.coderDir, error) || !output_.Prepare(job_.output, error))
            return Fail(error);
        for (Recording& recording : recordings_) {
            recording.stamp = StampOf(recording.given);
            if (ReadOnce(recording.given))
                continue;
            if (const std::string refusal = RateRefusalOf(recording.given); !refusal.empty())
                return Fail(recording.prefix + refusal);
        }

        if (!folder_.Create(settings_.workRoot, job_.channel1.source, error))
            return Fail(error);
        for (size_t i = 0; i < recordings_.size(); ++i)
            if (!TakeIn(recordings_[i], std::to_string(i + 1)))
                return result_;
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

        // The conversion writes into the working folder; the output gets the
        // finished file only. It runs in the engine asked for, but in the
        // file chain when a recording needs it.
        const std::string announcement = folder_.path() + "announcement" + FactsOf(job_.target).extension;
        const StageProgress progress = [this](Stage stage, double within, std::string_view doing) {
            Report(stage, within, doing);
        };
        std::optional<ConversionOutcome> inMemory;
        if (settings_.engine == ConversionEngine::InMemory)
            inMemory = ConvertInMemory(folder_.path(), job_, result_.chainSource1, result_.chainSource2, announcement,
                                       settings_.environment, English(), settings_.sectionMemory, progress);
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
        if (!output_.Deliver(announcement, error))
            return Fail(error);

        result_.ok = true;
        result_.lengthBytes = outcome.lengthBytes;
        if (settings_.keepWork)
            KeepFolder(IntermediatesKept());
        else
            folder_.Remove();
        return result_;
    }

private:
    // A FIFO or a device is read once, into the working folder; a WAVE file
    // whose data size is not what it holds is copied with what it holds.
    bool TakeIn(Recording& recording, const std::string& number)
    {
        const std::string base = folder_.path() + "recording" + number;
        recording.path = recording.given;
        if (ReadOnce(recording.given)) {
            const TakenRecording copy =
                CopyReadOnce(recording.given, base + std::filesystem::path(recording.given).extension().string());
            if (!copy.ok()) {
                FailInWork(recording.prefix + copy.error);
                return false;
            }
            recording.path = copy.path;
            if (const std::string refusal = RateRefusalOf(recording.path); !refusal.empty()) {
                Fail(recording.prefix + refusal);
                return false;
            }
        }
        const TakenRecording whole = WholeDataOf(recording.path, base + "-whole.wav");
        if (!whole.notice.empty())
            result_.notices.push_back(recording.prefix + whole.notice);
        if (!whole.ok()) {
            FailInWork(recording.prefix + whole.error);
            return false;
        }
        recording.path = whole.path;
        recording.decode = !ChainTakesAsIs(recording.path);
        return true;
    }

    bool Decode(Recording& recording, const char* name, Stage stage)
    {
        if (recording.decode)
            Report(stage, 0, "decoding");
        const DecodedSource decoded = PrepareRecording(recording.path, folder_.path() + name, [&](double share) {
            if (recording.decode)
                Report(stage, share, "decoding");
        });
        if (!decoded.ok()) {
            FailInWork(recording.prefix + decoded.error);
            return false;
        }
        recording.path = decoded.path;
        recording.decode = decoded.decoded;
        return true;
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
            folder_.Remove();
        }
        return result_;
    }

    const Job& job_;
    const RunSettings& settings_;
    const JobProgress& progress_;
    std::vector<Recording> recordings_;
    // Weights of the stages, once it is known which recordings need decoding.
    std::optional<StagePlan> plan_;
    // The file chain converted (asked for, or needed by a recording).
    bool chainRan_ = false;
    OutputFile output_;
    WorkFolder folder_;
    JobResult result_;
};

} // namespace

JobResult RunJob(const Job& job, const RunSettings& settings, const JobProgress& progress)
{
    return Run(job, settings, progress).Go();
}

} // namespace sonaris::convert
