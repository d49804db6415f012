// From recordings and folders to jobs with their output files.

#include "JobPlan.h"

#include "ConvertFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sonaris;
using namespace sonaris::convert;
using namespace sonaris::test;
using ::testing::HasSubstr;

namespace {

// Checks how PlanJobs turns a list of recordings and folders into jobs, or into an error and no
// jobs. The tests lay out small files in a temporary folder, build Options from their paths and
// look at the plan; no job is run. Because the files hold a single byte and no sound, the expected
// plans rest on names, folders and what exists, not on the content of a recording.
class JobPlanTest : public ::testing::Test {
protected:
    // Settings other than the target keep their defaults; tests that need more change the returned
    // Options before planning.
    Options With(std::vector<std::string> sources, std::string output, TargetType target = TargetType::Moh)
    {
        Options options;
        options.sources = std::move(sources);
        options.output = std::move(output);
        options.settings.target = target;
        return options;
    }
    // Creates the missing parent folders too, so "in/sub/d.wav" works in one call, and returns the
    // full path so that a call can stand inside a list of sources.
    std::string Touch(const std::string& name)
    {
        std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
        WriteFile(dir / name, Bytes{1});
        return dir / name;
    }
    // Pairs keep the order of the jobs, so one comparison covers sources, outputs and order
    // together.
    std::vector<std::pair<std::string, std::string>> SourcesAndOutputs(const JobPlan& plan)
    {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const Job& job : plan.jobs)
            pairs.emplace_back(job.channel1.source, job.output);
        return pairs;
    }
    TempDir dir;
};

TEST_F(JobPlanTest, OneRecordingToTheNamedFile)
{
    const JobPlan plan = PlanJobs(With({Touch("a.wav")}, dir / "greeting.bin", TargetType::Kor));
    ASSERT_TRUE(plan.ok()) << plan.error;
    EXPECT_FALSE(plan.outputIsFolder);
    ASSERT_EQ(plan.jobs.size(), 1u);
    // A single recording keeps the output name exactly as it was given.
    EXPECT_EQ(plan.jobs[0].output, dir / "greeting.bin");
    EXPECT_EQ(plan.jobs[0].target, TargetType::Kor);
}

TEST_F(JobPlanTest, OneRecordingIntoAFolderGetsTheTargetsExtension)
{
    std::filesystem::create_directory(dir / "out");
    const std::pair<TargetType, const char*> cases[] = {{TargetType::Moh, "a.wav"},
                                                        {TargetType::Kor, "a.bin"},
                                                        {TargetType::KorHq, "a.bin"},
                                                        {TargetType::Lun, "a.wav"}};
    for (const auto& [target, name] : cases) {
        // An existing folder, the same with a closing slash, and a name that has not been created
        // here, which its slash marks as a folder.
        for (const std::string& output : {dir / "out", dir / "out/", dir / "new/"}) {
            const JobPlan plan = PlanJobs(With({Touch("in/a.flac")}, output, target));
            ASSERT_TRUE(plan.ok()) << plan.error;
            EXPECT_TRUE(plan.outputIsFolder);
            ASSERT_EQ(plan.jobs.size(), 1u);
            // Both sides are normalized because "out/" + "/" + "a.wav" has a doubled slash, which
            // would differ as text while naming the same file.
            EXPECT_EQ(std::filesystem::path(plan.jobs[0].output).lexically_normal(),
                      std::filesystem::path(output + "/" + name).lexically_normal());
        }
    }
}

TEST_F(JobPlanTest, AFolderGivesItsRecordingsInOrderAndSkipsTheRest)
{
    // Made before a.WAV on purpose for the check below: the plan has to list a.WAV first, so it
    // cannot simply follow the order of creation.
    Touch("in/b.flac");
    Touch("in/a.WAV");
    Touch("in/c.mp3");
    Touch("in/notes.txt");
    Touch("in/.hidden.wav");
    Touch("in/sub/d.wav");
    const std::string single = Touch("e.ogg");
    // "out" does not exist and has no closing slash, yet it is taken as the folder for several
    // recordings. The sources keep their given order, so e.ogg comes after the contents of "in".
    const JobPlan plan = PlanJobs(With({dir / "in", single}, dir / "out", TargetType::KorHq));
    ASSERT_TRUE(plan.ok()) << plan.error;
    EXPECT_TRUE(plan.outputIsFolder);
    EXPECT_EQ(SourcesAndOutputs(plan), (std::vector<std::pair<std::string, std::string>>{
                                           {dir / "in/a.WAV", dir / "out/a.bin"},
                                           {dir / "in/b.flac", dir / "out/b.bin"},
                                           {dir / "in/c.mp3", dir / "out/c.bin"},
                                           {dir / "e.ogg", dir / "out/e.bin"},
                                       }));
}

TEST_F(JobPlanTest, EveryJobCarriesTheSharedSettings)
{
    Options options = With({Touch("a.wav"), Touch("b.wav")}, dir / "out", TargetType::Lun);
    options.settings.channel1.levelDb = -20;
    options.settings.channel1.selection = {16000, 64000};
    options.settings.channel2 = SecondChannel(Touch("jingle.wav"), {0, std::nullopt}, -10);
    options.settings.delay2 = 8000;
    options.settings.reductionPercent = 60;
    const JobPlan plan = PlanJobs(options);
    ASSERT_TRUE(plan.ok()) << plan.error;
    // The jingle is mixed into both jobs and gets no job of its own.
    ASSERT_EQ(plan.jobs.size(), 2u);
    for (const Job& job : plan.jobs) {
        EXPECT_EQ(job.target, TargetType::Lun);
        EXPECT_EQ(job.channel1.levelDb, -20);
        EXPECT_EQ(job.channel1.selection.begin, 16000u);
        EXPECT_EQ(job.channel1.selection.end, 64000u);
        ASSERT_TRUE(job.channel2);
        EXPECT_EQ(job.channel2->source, dir / "jingle.wav");
        EXPECT_EQ(job.channel2->levelDb, -10);
        EXPECT_EQ(job.delay2, 8000u);
        EXPECT_EQ(job.reductionPercent, 60);
    }
}

TEST_F(JobPlanTest, AMissingRecordingStillGetsItsJob)
{
    // It fails when it runs, without stopping the others.
    const JobPlan plan = PlanJobs(With({dir / "missing.wav", Touch("a.wav")}, dir / "out"));
    ASSERT_TRUE(plan.ok()) << plan.error;
    // The missing file counts as a recording here, so the plan has two jobs and no error.
    EXPECT_EQ(plan.jobs.size(), 2u);
}

TEST_F(JobPlanTest, RefusesWhatCannotWork)
{
    // Both become out/a.wav for the Moh target, since the extension is replaced; that is the
    // collision in the first case.
    Touch("in/a.wav");
    Touch("in/a.flac");
    Touch("empty/readme.txt");
    const std::string file = Touch("out.wav");
    struct Case {
        Options options;
        // A part of the message is enough, as the full text contains paths in the temporary
        // folder.
        std::string says;
    } cases[] = {
        {With({dir / "in"}, dir / "out"), " would both be written to "},
        {With({dir / "empty"}, dir / "out"), "no recordings in this folder"},
        {With({dir / "in/a.wav", Touch("b.wav")}, file), "not a folder"},
        {With({dir / "in/a.wav", Touch("c.wav")}, dir / "new.wav"), "go into a folder, and this names a file"},
        {With({dir / "in"}, dir / "new.bin"), "go into a folder, and this names a file"},
        {With({dir / "in/a.wav"}, dir / "in/a.wav"), "would replace the recording"},
        {With({dir / "in/a.wav"}, dir / "in/./a.wav"), "would replace the recording"},
        {With({dir / "in/a.wav"}, dir / "in/"), "would replace the recording"},
        {With({dir / "in/a.wav"}, file + "/"), "out.wav/: ends in '/' as a folder does, but "},
        {With({dir / "in/a.wav"}, file + "//"), "is no folder"},
    };
    for (const Case& c : cases) {
        const JobPlan plan = PlanJobs(c.options);
        EXPECT_FALSE(plan.ok()) << c.says;
        EXPECT_THAT(plan.error, HasSubstr(c.says));
        // A refused plan holds no jobs, not even those that would have worked alone.
        EXPECT_TRUE(plan.jobs.empty());
    }
}

TEST_F(JobPlanTest, AnOutputMustNotReplaceTheSecondRecording)
{
    // The output is the very file that is set as the second recording below. That file is not
    // among the sources, so the check has to look at channel 2 as well.
    Options options = With({Touch("a.wav")}, dir / "b.wav");
    options.settings.channel2 = SecondChannel(Touch("b.wav"));
    EXPECT_THAT(PlanJobs(options).error, HasSubstr("would replace the recording"));
}

TEST(LooksLikeRecording, ByExtensionInAnyCase)
{
    for (const char* name : {"a.wav", "a.WAV", "a.wave", "a.flac", "a.ogg", "a.oga", "a.opus", "a.mp3", "a.aiff",
                             "a.aif", "a.au", "a.caf", "a.w64", "a.rf64"})
        EXPECT_TRUE(LooksLikeRecording(name)) << name;
    // The last extension decides, so "a.wav.bak" is out, and "wav" without a dot is a bare name.
    // "a.bin", the form of the Kor outputs, is no recording either.
    for (const char* name : {"a.txt", "a", "a.wav.bak", "a.bin", "wav", "a.mp4"})
        EXPECT_FALSE(LooksLikeRecording(name)) << name;
}

} // namespace
