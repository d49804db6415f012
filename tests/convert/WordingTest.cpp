// Typed refusals worded by both front ends: the converter in English, the
// window from its text library. Every refusal has words in both; a delay
// that the delay field refuses reaches both engines as the same typed
// refusal, which each front end words as it words its own.

#include "ConvertFixture.h"
#include "EnglishWording.h"

#include "platform/TextLibrary.h"
#include "workflow/MemoryConversion.h"
#include "workflow/StartUp.h"
#include "workflow/WindowWording.h"
#include "workflow/WizardDriver.h"

#include <gtest/gtest.h>

using namespace sonaris;
using namespace sonaris::convert;
using namespace sonaris::test;

namespace {

constexpr uint32_t S = 16000; // bytes per second

// A state with the text library of a language, as the window has it.
struct Texts {
    // A constructor cannot use gtest's ASSERT macros, so a library that did not load is left for
    // the tests to notice: they check `textLibrary` before using it.
    explicit Texts(const char* library)
    {
        state.textLibrary = TextLibrary::Load(std::string(SONARIS_PROGRAM_DIR) + "/" + library);
    }
    ConversionState state;
};

// Builds by hand the outcome of a refused conversion, so that wording can be tested without
// running an engine. The channel is set in both places so that outcome and refusal agree.
ConversionOutcome RefusedWith(const Refusal& refusal)
{
    ConversionOutcome outcome;
    outcome.kind = FailureKind::Refused;
    outcome.channel = refusal.channel;
    outcome.refusal = refusal;
    return outcome;
}

// One set of values serves every kind, and each sentence picks out those it needs, so a refusal
// need not be true of its numbers. Positions, lengths and the delay are in bytes, 12 * S being 12
// s, while `longestSeconds` is in seconds already. Its 4 is the section of 10 s less that of 6 s.
Refusal Make(Refusal::Kind kind, int channel)
{
    Refusal refusal;
    refusal.kind = kind;
    refusal.channel = channel;
    refusal.begin = 12 * S;
    refusal.end = 100 * S;
    refusal.total = 10 * S;
    refusal.longest = 85 * S;
    refusal.target = TargetType::Moh;
    refusal.delay = 7 * S;
    refusal.length1 = 10 * S;
    refusal.length2 = 6 * S;
    refusal.longestSeconds = 4;
    return refusal;
}

TEST(Wording, EveryRefusalInTheWordsOfBothFrontEnds)
{
    const Texts texts("TextEng.dll");
    const ConversionState& english = texts.state;
    ASSERT_TRUE(english.textLibrary);
    // The window says less than the converter: six of the eight cases share this one text, and
    // only the two about the delay field have their own. The expected words come from the library
    // itself, so the test checks which text is chosen and not how it reads.
    const std::string failure = *english.textLibrary->LoadText(10112);
    const std::string limit = *english.textLibrary->LoadText(10149) + "= 4";
    const std::string rule = *english.textLibrary->LoadText(10150);
    struct Case {
        Refusal refusal;
        std::string converter;
        std::string window;
    };
    // SectionBeginsPastEnd is listed for both channels because the converter names the second
    // recording but speaks of the first simply as "the section".
    const Case cases[] = {
        {Make(Refusal::Kind::SectionBeginsPastEnd, 1),
         "the section begins at 12 s, but the prepared recording is only 10 s long", failure},
        {Make(Refusal::Kind::SectionBeginsPastEnd, 2),
         "the section of the second recording begins at 12 s, but the prepared recording is only 10 s long", failure},
        {Make(Refusal::Kind::SectionTooLong, 1),
         "the section from 12 s to 100 s is 88 s long, but a MOH file holds at most 85 s", failure},
        {Make(Refusal::Kind::SecondSectionLonger, 2),
         "the section of the second recording is 6 s long, longer than channel 1's section of 10 s", failure},
        {Make(Refusal::Kind::DelayPastFirstSection, 2),
         "a delay of 7 s starts the second recording after channel 1's section of 10 s has ended", failure},
        {Make(Refusal::Kind::DelayDoesNotFit, 2),
         "a delay of 7 s does not fit: the second recording's section of 6 s must end within channel 1's section of "
         "10 s, so the delay can be at most 4 s",
         failure},
        {Make(Refusal::Kind::DelayBeyondField, 2), "a delay of 7 s is more than the delay field takes (4 s)", rule},
        {Make(Refusal::Kind::DelayTooLong, 2),
         "a delay of 7 s is too long for channel 1's section of 10 s and the second recording's section of 6 s: the "
         "longest delay is 4 s, in whole seconds of each section as the wizard counts them",
         limit},
    };
    // An empty job is enough, since these sentences take their numbers from the refusal.
    const Job job;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.converter);
        const ConversionOutcome outcome = RefusedWith(c.refusal);
        EXPECT_EQ(English().Failure(outcome, job), c.converter);
        EXPECT_EQ(WindowWording(english).Failure(outcome, job), c.window);
        // Every language has its words for it.
        for (const Language& language : Languages) {
            // In the other languages only the presence of a text is checked. The assertion comes
            // first because the wording reads from the library.
            const Texts other(language.library);
            ASSERT_TRUE(other.state.textLibrary) << language.library;
            EXPECT_FALSE(WindowWording(other.state).Failure(outcome, job).empty()) << language.library;
        }
    }
}

// Two recordings of 5 and 3 seconds: a delay of 3 s leaves channel 2 no
// room in whole seconds, which the delay field refuses.
class EngineRefusal : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Mono 16-bit sound at 8000 Hz takes 16000 bytes a second, which is S. The sections and
        // the delay below can therefore be given as multiples of it.
        WaveBuilder().Pcm(1, 8000).Data(Noise(5 * 8000, 1, 12000)).WriteTo(first);
        WaveBuilder().Pcm(1, 8000).Data(Noise(3 * 8000, 2, 12000)).WriteTo(second);
        job.target = TargetType::Moh;
        job.channel1.source = first;
        job.channel2 = SecondChannel(second, {0, 3 * S});
        job.delay2 = 3 * S;
    }

    // The ASSERT macros here leave only this function, not the test that calls it. They keep
    // `refusal` from being dereferenced when there is none. The longest delay of 2 s is the 5 s of
    // the first section less the 3 s of the second.
    static void ExpectDelayFieldRefusal(const ConversionOutcome& outcome)
    {
        ASSERT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.kind, FailureKind::Refused);
        ASSERT_TRUE(outcome.refusal);
        EXPECT_EQ(outcome.refusal->kind, Refusal::Kind::DelayTooLong);
        EXPECT_EQ(outcome.refusal->longestSeconds, 2);
    }

    // Has to stay the first member: the paths and the environment below are initialized from it,
    // and members are initialized in the order of their declaration.
    TempDir dir;
    const std::string first = dir / "first.wav";
    const std::string second = dir / "second.wav";
    Job job;
    const OutputEnvironment environment = TestSettings(dir.path().string()).environment;
};

TEST_F(EngineRefusal, BothEnginesRefuseTheDelayAndEachFrontEndWordsIt)
{
    const Texts texts("TextEng.dll");
    const ConversionState& english = texts.state;
    ASSERT_TRUE(english.textLibrary);
    const std::string window = *english.textLibrary->LoadText(10149) + "= 2";
    const std::string converter = "a delay of 3 s is too long for channel 1's section of 5 s and the second "
                                  "recording's section of 3 s: the longest delay is 2 s, in whole seconds of each "
                                  "section as the wizard counts them";
    const std::string workDir = dir.path().string() + "/";
    // Each engine runs with each front end's wording, four conversions in all. The typed refusal
    // must be the same in all four, and only the text may differ.
    for (const bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory ? "in memory" : "file chain");
        for (const bool inWindow : {false, true}) {
            const WindowWording windowWording(english);
            // The cast gives both branches the base type, so the reference binds to whichever
            // wording is chosen. `windowWording` lives until the end of the loop body and so
            // outlasts the conversion that uses it.
            const ConversionWording& wording =
                inWindow ? static_cast<const ConversionWording&>(windowWording) : English();
            const std::string output = dir / "out.wav";
            // Clears the path first, so that the last check speaks of this conversion alone.
            // Removing a file that is not there is no error.
            std::filesystem::remove(output);
            // The in-memory engine may return no outcome. Then value() throws and the test fails,
            // so it has to refuse this job itself.
            const ConversionOutcome outcome =
                inMemory ? ConvertInMemory(workDir, job, first, second, output, environment, wording).value()
                         : DriveWizard(workDir, job, first, second, output, environment, wording);
            ExpectDelayFieldRefusal(outcome);
            EXPECT_EQ(outcome.text, inWindow ? window : converter);
            EXPECT_FALSE(std::filesystem::exists(output));
        }
    }
}

} // namespace
