/*
 * Builds a one-channel job from a batch item and the settings given at construction, runs it
 * through the same engine the command-line tool uses, and turns the engine's result into the
 * batch's own result type. Convert changes no member, so what one item gives does not carry over
 * to the next.
 */
#include "ListConverter.h"

#include "measure/FileMeasure.h"
#include "tools/sonaris-convert/JobRunner.h"
#include "tools/sonaris-convert/WorkFiles.h"

namespace sonaris {

ListConverter::ListConverter(TargetType target, int levelDb, std::optional<double> speechDbov, std::string workRoot,
                             std::string coderDir)
    : target_(target),
      levelDb_(levelDb),
      speechDbov_(speechDbov),
      workRoot_(std::move(workRoot)),
      coderDir_(std::move(coderDir))
{
}

BatchItemResult ListConverter::Convert(const BatchItem& item, const std::function<void(double)>& progress)
{
    Job job;
    job.target = target_;
    job.channel1.source = item.recording;
    job.channel1.levelDb = levelDb_;
    job.speechLevelDbov = speechDbov_;
    job.output = item.output;
    convert::RunSettings settings;
    settings.workRoot = convert::WorkRoot(workRoot_);
    settings.environment.coderDir = coderDir_;
    // Only the share of the work done is passed on; the callback's second argument is dropped.
    const convert::JobResult result =
        convert::RunJob(job, settings, [&](double share, std::string_view) { progress(share); });
    BatchItemResult outcome;
    outcome.state = result.ok ? BatchItemResult::State::Written : BatchItemResult::State::Failed;
    // Copied on success as well as on failure, so notices of a written item also reach the caller.
    outcome.error = result.error;
    outcome.lengthBytes = result.lengthBytes;
    outcome.notices = result.notices;
    // The level the engine reports it reached, else that of the written
    // announcement as it is read back.
    if (result.ok && result.speech1) {
        outcome.speechDbov = result.speech1->levelDbov;
    } else if (result.ok) {
        // When the measurement fails, its error is dropped and the item still counts as Written;
        // speechDbov just keeps its initial value.
        FileMeasurement measured;
        std::string error;
        if (MeasureFile(item.output, measured, error))
            outcome.speechDbov = measured.speech.activeDbov;
    }
    return outcome;
}

} // namespace sonaris
