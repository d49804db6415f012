// The plan of preparation phases against both chains that are built from
// it: for every accepted rate, one and two channels, with and without an
// extra chunk, and every target, the wizard's chain of files runs exactly
// the planned phases (as its log names them) and the preparation in memory
// works on the samples with exactly the planned phases but the chunk
// extraction, which it does not need.

#include "WorkflowFixture.h"

#include "workflow/PhasePlan.h"
#include "workflow/SignalPreparation.h"
#include "workflow/TargetFacts.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace sonaris;
using namespace sonaris::test;

namespace {

// The log's name of each phase, in the order of the phases.
const std::array<std::string, PhaseCount> kLogNames = {
    "Chunk extraction",
    "Mono conversion",
    "DC correction and level adjustment",
    "Pre Filtering",
    "Sample rate conversion 12/11",
    "Sample rate conversion",
    "Post Filtering",
    "Extra Filtering",
    "Normalise level",
};

std::array<bool, PhaseCount> PassedInLog(const std::vector<std::string>& log)
{
    std::array<bool, PhaseCount> passed{};
    for (size_t phase = 0; phase < PhaseCount; ++phase)
        passed[phase] = std::find(log.begin(), log.end(), "Step3: " + kLogNames[phase] + " passed") != log.end();
    return passed;
}

std::string Describe(const std::array<bool, PhaseCount>& phases)
{
    std::string text;
    for (size_t phase = 0; phase < PhaseCount; ++phase)
        if (phases[phase])
            text += kLogNames[phase] + "; ";
    return text;
}

TEST(PhasePlan, BothChainsRunThePlannedPhases)
{
    for (const uint32_t rate : {8000u, 16000u, 22050u, 24000u, 32000u, 40000u, 44100u, 48000u}) {
        for (const uint16_t channels : {uint16_t{1}, uint16_t{2}}) {
            for (const bool extraChunk : {false, true}) {
                for (const TargetType target : {TargetType::Moh, TargetType::Kor, TargetType::KorHq, TargetType::Lun}) {
                    SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(channels) + " channel(s)" +
                                 (extraChunk ? ", extra chunk, " : ", ") + FactsOf(target).label);
                    const PhasePlan plan = PlanPhases(channels, rate, extraChunk, target);

                    Session session;
                    const std::string source = session.Path("source.wav");
                    WaveBuilder builder;
                    builder.Pcm(channels, rate);
                    if (extraChunk)
                        builder.Chunk("LIST", Bytes{'I', 'N', 'F', 'O'});
                    builder.Data(Tone(1.25, rate, channels)).WriteTo(source);
                    ASSERT_TRUE(session.ToStep2WithSource(target, source));
                    session.wizard.Next();
                    session.wizard.RunTimers();
                    ASSERT_TRUE(session.wizard.step3()->preparation.IsFinished());
                    EXPECT_EQ(Describe(PassedInLog(session.LogLines())), Describe(plan.runs)) << "the file chain";

                    WaveFile wave;
                    int formatRead = 0;
                    ASSERT_TRUE(wave.Open(source) && wave.Analyse(formatRead)) << wave.lastError;
                    SignalPreparation memory(wave, target);
                    EXPECT_EQ(Describe(memory.plan().runs), Describe(PlanPhases(channels, rate, false, target).runs));
                    std::vector<int16_t> section;
                    std::string error;
                    ASSERT_TRUE(memory.Run(0, memory.PreparedBytes(), section, error)) << error;
                    std::array<bool, PhaseCount> expected = plan.runs;
                    expected[static_cast<size_t>(Phase::ExtractChunks)] = false;
                    EXPECT_EQ(Describe(memory.phasesRun().runs), Describe(expected)) << "the chain in memory";
                }
            }
        }
    }
}

} // namespace
