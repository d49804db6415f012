// The command line: every choice of the wizard, with its default, and clear
// refusals of what makes no sense.

#include "Options.h"

#include "Targets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sonaris;
using namespace sonaris::convert;
using ::testing::HasSubstr;

namespace {

// Builds the argument list without a program name in front, so the first word is already an option
// or a source. The words are copied into strings, so the pointers handed in need to live no longer
// than the call.
ParsedOptions Parse(std::initializer_list<const char*> args)
{
    return ParseOptions(std::vector<std::string>(args.begin(), args.end()));
}

TEST(Options, DefaultsAreThoseOfTheWizard)
{
    const ParsedOptions parsed = Parse({"in.wav", "-o", "out.wav"});
    // Ends the test on a refused command line, with the reason, before the fields of a failed
    // parse are compared.
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const Options& o = parsed.options;
    EXPECT_EQ(o.action, Options::Action::Convert);
    EXPECT_EQ(o.sources, std::vector<std::string>{"in.wav"});
    EXPECT_EQ(o.output, "out.wav");
    EXPECT_EQ(o.settings.target, TargetType::Moh);
    EXPECT_EQ(o.settings.channel1.selection.begin, 0u);
    // No value means that no end was given, which leaves it to the later check against the
    // recording's length and the target's limit.
    EXPECT_FALSE(o.settings.channel1.selection.end);
    EXPECT_EQ(o.settings.channel1.levelDb, -14);
    EXPECT_FALSE(o.settings.channel2);
    // Delay and reduction hold their defaults even without a second recording; what is refused is
    // giving them on the command line without one.
    EXPECT_EQ(o.settings.delay2, 0u);
    EXPECT_EQ(o.settings.reductionPercent, 100);
    EXPECT_EQ(o.jobs, 1u);
    EXPECT_FALSE(o.keepWork);
    EXPECT_FALSE(o.quiet);
    EXPECT_TRUE(o.workRoot.empty());
}

TEST(Options, EveryChoiceInLongAndShortForms)
{
    // Times become byte offsets at 16000 bytes a second: 1.5 s is 24000, 0:02 is 32000, and
    // 10.000125 s is 160002, one two-byte sample past ten seconds. The -20 after --level is taken
    // as its value although it starts with a dash.
    const ParsedOptions longForm =
        Parse({"--target",   "kor-hq",     "--begin",     "1.5",    "--end=20",  "--level",   "-20",
               "--mix",      "music.flac", "--mix-begin", "0:02",   "--mix-end", "10.000125", "--mix-level=-8dB",
               "--delay",    "0.25",       "--reduction", "70%",    "--jobs",    "4",         "--keep-work",
               "--work-dir", "/var/tmp",   "--quiet",     "in.wav", "--output",  "out"});
    // The same choices spelled differently: the target in capitals with an underscore, values
    // joined to their letter as in -e20 and -j4, 2 instead of 0:02, and numbers without dB or %.
    const ParsedOptions shortForm = Parse({"-t",         "KOR_HQ",
                                           "-b",         "1.5",
                                           "-e20",       "-l",
                                           "-20",        "-m",
                                           "music.flac", "--mix-begin",
                                           "2",          "--mix-end",
                                           "10.000125",  "--mix-level",
                                           "-8",         "-d",
                                           "0.25",       "-r",
                                           "70",         "-j4",
                                           "-k",         "--work-dir=/var/tmp",
                                           "-q",         "in.wav",
                                           "-o",         "out"});
    for (const ParsedOptions* parsed : {&longForm, &shortForm}) {
        ASSERT_TRUE(parsed->ok()) << parsed->error;
        const Options& o = parsed->options;
        EXPECT_EQ(o.settings.target, TargetType::KorHq);
        EXPECT_EQ(o.settings.channel1.selection.begin, 24000u);
        EXPECT_EQ(o.settings.channel1.selection.end, 320000u);
        EXPECT_EQ(o.settings.channel1.levelDb, -20);
        // Must hold before the next lines, which look into the optional second channel.
        ASSERT_TRUE(o.settings.channel2);
        EXPECT_EQ(o.settings.channel2->source, "music.flac");
        EXPECT_EQ(o.settings.channel2->selection.begin, 32000u);
        EXPECT_EQ(o.settings.channel2->selection.end, 160002u);
        EXPECT_EQ(o.settings.channel2->levelDb, -8);
        EXPECT_EQ(o.settings.delay2, 4000u);
        EXPECT_EQ(o.settings.reductionPercent, 70);
        EXPECT_EQ(o.jobs, 4u);
        EXPECT_TRUE(o.keepWork);
        EXPECT_EQ(o.workRoot, "/var/tmp");
        EXPECT_TRUE(o.quiet);
        EXPECT_EQ(o.sources, std::vector<std::string>{"in.wav"});
        EXPECT_EQ(o.output, "out");
    }
}

TEST(Options, TargetsByNameInAnyCase)
{
    const std::pair<const char*, TargetType> cases[] = {
        {"moh", TargetType::Moh},      {"MOH", TargetType::Moh},      {"kor", TargetType::Kor},
        {"kor-hq", TargetType::KorHq}, {"kor_hq", TargetType::KorHq}, {"lun", TargetType::Lun},
    };
    for (const auto& [name, type] : cases) {
        const ParsedOptions parsed = Parse({"-t", name, "a.wav", "-o", "b"});
        ASSERT_TRUE(parsed.ok()) << name << ": " << parsed.error;
        EXPECT_EQ(parsed.options.settings.target, type) << name;
    }
}

TEST(Options, EveryLevelOfTheSliders)
{
    // Eleven levels, from -28 to -8 in steps of 2. The refusals further down try an odd value and
    // one step past either end.
    for (int level = -28; level <= -8; level += 2) {
        const std::string text = std::to_string(level);
        const ParsedOptions parsed = Parse({"-l", text.c_str(), "a.wav", "-o", "b"});
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        EXPECT_EQ(parsed.options.settings.channel1.levelDb, level);
    }
}

TEST(Options, SeveralSourcesAndSourcesAfterDoubleDash)
{
    // The -o takes just the word after it, so b.flac is a source again. After the double dash a
    // leading dash no longer marks an option, and the sources keep the order in which they were
    // given.
    const ParsedOptions parsed = Parse({"a.wav", "-o", "out", "b.flac", "--", "-strange.wav"});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.options.sources, (std::vector<std::string>{"a.wav", "b.flac", "-strange.wav"}));
}

TEST(Options, FlagsJoinAndTheLastMayTakeAValue)
{
    // The word is read letter by letter: q and k take no value, then j takes the rest, 3, as its
    // own.
    const ParsedOptions parsed = Parse({"-qkj3", "a.wav", "-o", "b"});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_TRUE(parsed.options.quiet);
    EXPECT_TRUE(parsed.options.keepWork);
    EXPECT_EQ(parsed.options.jobs, 3u);
}

TEST(Options, HelpAndVersionNeedNothingElse)
{
    EXPECT_EQ(Parse({"--help"}).options.action, Options::Action::Help);
    EXPECT_EQ(Parse({"-h"}).options.action, Options::Action::Help);
    EXPECT_EQ(Parse({"--version"}).options.action, Options::Action::Version);
    EXPECT_EQ(Parse({"-V"}).options.action, Options::Action::Version);
    // Help wins although --version comes first, so it is not simply the first of the two that
    // counts.
    EXPECT_EQ(Parse({"--version", "--help"}).options.action, Options::Action::Help);
    EXPECT_TRUE(Parse({"--help"}).ok());
}

struct Refusal {
    std::vector<const char*> args;
    // A part of the expected message, so the wording around it may change without breaking the
    // case.
    const char* says;
};

TEST(Options, RefusesWithTheReason)
{
    // Times are bounded by a 32-bit byte count: 268435.455875 s times 16000 is 4294967294, the
    // largest even value that fits, so 268436 s is refused. An end equal to the begin is refused
    // too, since the section would be empty. Options for the second recording are refused without
    // -m even when their values are good, and messages use the long name even when the short form
    // was typed.
    const Refusal cases[] = {
        {{"-o", "out.wav"}, "no recording given"},
        {{"in.wav"}, "no output given"},
        {{"in.wav", "-o"}, "--output needs a value"},
        {{"-t", "mp3", "in.wav", "-o", "x"}, "'mp3' is no target"},
        {{"-l", "-15", "in.wav", "-o", "x"}, "'-15' is no level"},
        {{"-l", "-6", "in.wav", "-o", "x"}, "'-6' is no level"},
        {{"-l", "-30", "in.wav", "-o", "x"}, "'-30' is no level"},
        {{"-l", "14", "in.wav", "-o", "x"}, "as a negative number: -14"},
        {{"-l", "loud", "in.wav", "-o", "x"}, "'loud' is no level"},
        {{"-b", "1,5", "in.wav", "-o", "x"}, "'1,5' is no time"},
        {{"-e", "268436", "in.wav", "-o", "x"}, "--end: '268436' is too large; a time can be at most 268435.455875 s"},
        {{"-d", "99999999999", "-m", "b.wav", "a.wav", "-o", "x"}, "--delay: '99999999999' is too large"},
        {{"--mix-begin", "1000:00:00", "-m", "b.wav", "a.wav", "-o", "x"}, "'1000:00:00' is too large"},
        {{"-b", "5", "-e", "5", "in.wav", "-o", "x"}, "--end must come after --begin"},
        {{"-b", "6", "-e", "5", "in.wav", "-o", "x"}, "--end must come after --begin"},
        {{"-r", "75", "in.wav", "-o", "x"}, "'75' is no reduction"},
        {{"-r", "110", "in.wav", "-o", "x"}, "'110' is no reduction"},
        {{"-d", "2", "in.wav", "-o", "x"}, "--delay needs a second recording"},
        {{"-r", "50", "in.wav", "-o", "x"}, "--reduction needs a second recording"},
        {{"--mix-level", "-10", "in.wav", "-o", "x"}, "--mix-level needs a second recording"},
        {{"--mix-begin", "3", "-m", "b.wav", "--mix-end", "2", "a.wav", "-o", "x"}, "--mix-end must come after"},
        {{"-j", "-1", "in.wav", "-o", "x"}, "no number of jobs"},
        {{"-j", "many", "in.wav", "-o", "x"}, "no number of jobs"},
        {{"--frobnicate", "in.wav", "-o", "x"}, "unknown option '--frobnicate'"},
        {{"-x", "in.wav", "-o", "x"}, "unknown option '-x'"},
        {{"-qx", "in.wav", "-o", "x"}, "unknown option '-x' in '-qx'"},
        {{"--quiet=yes", "in.wav", "-o", "x"}, "--quiet takes no value"},
    };
    for (const Refusal& c : cases) {
        const ParsedOptions parsed = ParseOptions(std::vector<std::string>(c.args.begin(), c.args.end()));
        // Expectations rather than assertions, so one wrong case does not hide those after it; the
        // expected text tells which case it was.
        EXPECT_FALSE(parsed.ok()) << c.says;
        EXPECT_THAT(parsed.error, HasSubstr(c.says));
    }
}

TEST(Options, HelpExplainsEveryOptionAndItsDefault)
{
    const std::string help = HelpText();
    for (const char* option :
         {"--target", "--output", "--begin", "--end", "--level", "--mix", "--mix-begin", "--mix-end", "--mix-level",
          "--delay", "--reduction", "--jobs", "--keep-work", "--work-dir", "--quiet", "--help", "--version"})
        EXPECT_THAT(help, HasSubstr(option));
    // The parenthesis of the jobs default stays open because more text follows inside it. The 85,
    // 180 and 1200 s are the longest sections of MOH, KOR and LUN.
    for (const char* fact : {"(default -14)", "(default 100)", "(default 0)", "(default 1;", "(default)", "85 s",
                             "180 s", "1200 s", "48000 Hz", "Exit status: 0"})
        EXPECT_THAT(help, HasSubstr(fact));
    size_t count = 0;
    // AllTargets sets count as the loop starts, before the condition first reads it; the pointer
    // then walks that many entries.
    for (const TargetInfo* t = AllTargets(count); count > 0; ++t, --count)
        EXPECT_THAT(help, HasSubstr(t->name));
}

} // namespace
