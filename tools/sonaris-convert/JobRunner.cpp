#include "JobRunner.h"

#include "decode/SourceDecoder.h"
#include "WizardDriver.h"
#include "WorkFiles.h"

#include <filesystem>

namespace sonaris::convert {

namespace {

class Run {
public:
    Run(const Job& job, const RunSettings& settings, const JobProgress& progress)
        : job_(job),
          settings_(settings),
          progress_(progress),
          decode1_(!ChainTakesAsIs(job.channel1.source)),
          decode2_(job.channel2 && !ChainTakesAsIs(job.channel2->source)),
          plan_(decode1_, job.channel2.has_value(), decode2_)
    {
    }

    JobResult Go()
    {
        std::string error;
        if (!folder_.Create(settings_.workRoot, job_.channel1.source, error))
            return Fail(error);

        const DecodedSource source1 = Decode(job_.channel1.source, "source1.wav", Stage::Decoding1, decode1_);
        result_.chainSource1 = source1.path;
        result_.decoded1 = source1.decoded;
        if (!source1.ok())
            return Fail(source1.error);
        if (job_.channel2) {
            const DecodedSource source2 = Decode(job_.channel2->source, "source2.wav", Stage::Decoding2, decode2_);
            result_.chainSource2 = source2.path;
            result_.decoded2 = source2.decoded;
            if (!source2.ok())
                return Fail("second recording " + job_.channel2->source + ": " + source2.error);
        }

        PendingOutput output;
        if (!output.Create(job_.output, error))
            return Fail(error);
        const WizardOutcome outcome =
            DriveWizard(folder_.path(), job_, result_.chainSource1, result_.chainSource2, output.temporaryPath(),
                        settings_.environment,
                        [this](Stage stage, double within, std::string_view doing) { Report(stage, within, doing); });
        if (!outcome.ok)
            return Fail(outcome.error);
        if (!output.Commit(error))
            return Fail(error);

        result_.ok = true;
        result_.lengthBytes = outcome.lengthBytes;
        if (settings_.keepWork)
            KeepFolder();
        else
            folder_.Remove();
        return result_;
    }

private:
    DecodedSource Decode(const std::string& recording, const char* name, Stage stage, bool decoding)
    {
        if (decoding)
            Report(stage, 0, "decoding");
        return PrepareRecording(recording, folder_.path() + name, [&](double share) {
            if (decoding)
                Report(stage, share, "decoding");
        });
    }

    void Report(Stage stage, double within, std::string_view doing)
    {
        if (progress_)
            progress_(plan_.ShareAt(stage, within), doing);
    }

    void KeepFolder()
    {
        folder_.Keep();
        result_.workFolder = folder_.path();
    }

    // Keeps the working folder for inspection when the wizard wrote into
    // it; an empty one, or one with nothing but a decoded copy, goes.
    JobResult Fail(const std::string& error)
    {
        result_.error = error;
        std::error_code ignored;
        if (folder_.path().empty())
            return result_;
        if (settings_.keepWork || std::filesystem::exists(folder_.path() + LogFileName, ignored))
            KeepFolder();
        else
            folder_.Remove();
        return result_;
    }

    const Job& job_;
    const RunSettings& settings_;
    const JobProgress& progress_;
    // Whether a recording needs decoding before the chain takes it.
    bool decode1_;
    bool decode2_;
    StagePlan plan_;
    WorkFolder folder_;
    JobResult result_;
};

} // namespace

JobResult RunJob(const Job& job, const RunSettings& settings, const JobProgress& progress)
{
    return Run(job, settings, progress).Go();
}

} // namespace sonaris::convert
