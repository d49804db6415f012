// The check of a written file: good files of every target, written by Ready
// through the real coders, pass every item; files damaged in one way each
// fail the item of that way, with the numbers that say why, and only that
// item.

#include "OutputFixture.h"

#include "wave/ALaw.h"
#include "workflow/OutputCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace sonaris::test {
namespace {

using ::testing::ElementsAre;

// Lists the subjects in the order the check holds them, so a comparison pins both which items
// exist and their positions. The tests below rely on those positions when they index items
// directly.
std::vector<CheckSubject> Subjects(const OutputCheck& check)
{
    std::vector<CheckSubject> subjects;
    for (const CheckItem& item : check.items)
        subjects.push_back(item.subject);
    return subjects;
}

// The one failed item of a check, or a test failure.
CheckItem OnlyFailure(const OutputCheck& check)
{
    std::vector<CheckItem> failed;
    for (const CheckItem& item : check.items)
        if (!item.passed())
            failed.push_back(item);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void. The test therefore goes on, and the return below has to cope with an empty
    // list, where front() would be undefined.
    EXPECT_EQ(failed.size(), 1u);
    return failed.empty() ? CheckItem{} : failed.front();
}

// Good files come from the wizard through Written; damaged ones are byte copies changed in memory
// and put back on disk through Damaged. File names passed to either should themselves satisfy the
// name rule, since a bad name would be a second failure and upset OnlyFailure.
class CheckTest : public OutputTest {
protected:
    // Ready writes `name` for `target` from two seconds of speech; the page
    // then holds the check of the file.
    std::string Written(TargetType target, const std::string& name)
    {
        // Only the two KOR targets go through an external coder, and it has to be in place before
        // Next runs the step. MOH and LUN need no installation.
        if (target == TargetType::Kor)
            InstallCoder(CODER_1_PATH, "coder_1.dll");
        if (target == TargetType::KorHq)
            InstallCoder(CODER_2_PATH, "coder_2.dll");
        PrepareStep5(target, SpeechSignal(16000), Path(name));
        wizard.step5()->environment.versionValue = [] { return 0x04030201u; };
        wizard.Next();
        EXPECT_EQ(LogLines().back(), "Step5: Success");
        return Path(name);
    }

    // `bytes` as the file `name`, checked for `target`.
    OutputCheck Damaged(const std::string& name, const Bytes& bytes, std::optional<TargetType> target)
    {
        // Goes through a real file, as CheckAnnouncement takes a path. With no target given, the
        // check has to work out from the contents which rules apply.
        WriteFile(Path(name), bytes);
        return CheckAnnouncement(Path(name), CheckRules{.target = target});
    }
};

// What a good file must give: `subjects` is the full item list in order, and `format` is the text
// of the first item. The second item differs by family, Chunks for the wave files and KorHeader
// for the KOR ones.
struct GoodCase {
    TargetType target;
    const char* name;
    std::vector<CheckSubject> subjects;
    const char* format;
};

class GoodFileTest : public CheckTest, public ::testing::WithParamInterface<GoodCase> { };

TEST_P(GoodFileTest, WrittenByReadyPassesEveryItem)
{
    const GoodCase& c = GetParam();
    // Has to come before Written, which installs the KOR coder from CODER_1_PATH.
    if (c.target == TargetType::Kor)
        SKIP_WITHOUT_CODER_1();
    const std::string path = Written(c.target, c.name);
    // Next has filled in the page's check during Written. The fatal assertion guards the
    // dereference that follows.
    ASSERT_TRUE(wizard.step5()->check.has_value());
    const OutputCheck& check = *wizard.step5()->check;
    EXPECT_TRUE(check.passed());
    // `target` is what the file was judged as and `found` what its contents look like. They agree
    // here, while a file checked for the wrong target is reported as OtherTarget.
    EXPECT_EQ(check.target, c.target);
    EXPECT_EQ(check.found, c.target);
    EXPECT_EQ(Subjects(check), c.subjects);
    EXPECT_EQ(check.items[0].text, c.format);
    // Two seconds, and the size of the file on disk.
    EXPECT_EQ(check.items[3].actual, 2000u);
    EXPECT_EQ(check.items[3].expected, LongestAnnouncementMs(c.target));
    EXPECT_EQ(check.items[2].actual, std::filesystem::file_size(FromUtf8(path)));
    if (c.target == TargetType::Moh) {
        EXPECT_EQ(check.items[1].text, "1.2.3.4");
    }
    if (c.target == TargetType::Kor || c.target == TargetType::KorHq) {
        EXPECT_EQ(check.items[1].actual, 200803071405u);
    }
    // The speech of the decoded audio, in the usual band.
    ASSERT_TRUE(check.items[5].dbov.has_value());
    EXPECT_NEAR(*check.items[5].dbov, -26.0, 3.0);
    // The same file checked by what it looks like alone.
    EXPECT_EQ(CheckAnnouncement(path), check);
}

using S = CheckSubject;
INSTANTIATE_TEST_SUITE_P(
    Targets, GoodFileTest,
    ::testing::Values(
        GoodCase{TargetType::Moh, "moh.wav", {S::Format, S::Chunks, S::Size, S::Duration, S::Name, S::Speech}, "A-law"},
        GoodCase{TargetType::Lun, "lun.wav", {S::Format, S::Chunks, S::Size, S::Duration, S::Name, S::Speech}, "A-law"},
        GoodCase{
            TargetType::Kor, "kor.bin", {S::Format, S::KorHeader, S::Size, S::Duration, S::Name, S::Speech}, "TESS_52"},
        GoodCase{TargetType::KorHq,
                 "korhq.bin",
                 {S::Format, S::KorHeader, S::Size, S::Duration, S::Name, S::Speech},
                 "PPCM_16"}),
    [](const auto& param) { return std::string(TargetLabel(param.param.target)); });

TEST_F(CheckTest, DamagedALawFilesFailTheirItem)
{
    // The MOH layout behind the offsets below: 12 bytes of RIFF header, the fmt chunk with its 18
    // bytes of content at 20 to 37, the 12-byte version chunk at 38 to 49, the data chunk's header
    // at 50 to 57, and the samples from 58.
    const Bytes moh = ReadFile(Written(TargetType::Moh, "moh.wav"));
    struct Case {
        const char* what;
        Bytes bytes;
        std::optional<TargetType> target;
        CheckSubject subject;
        CheckProblem problem;
        uint64_t actual;
        uint64_t expected;
    };
    // The sample rate at 24 and the byte rate at 28 change together. A-law mono takes one byte per
    // sample, so the two are equal in a consistent header, and the rate stays the only thing
    // wrong.
    Bytes rate = moh;
    WriteU32(&rate[24], 16000);
    WriteU32(&rate[28], 16000);
    Bytes coding = moh;
    WriteU16(&coding[20], 7);
    // The RIFF size is corrected after the cut, so only the data chunk still promises more than
    // the file holds. Leaving it as it was would put a second size error into the same file.
    Bytes truncated = moh;
    truncated.resize(moh.size() - 100);
    WriteU32(&truncated[4], static_cast<uint32_t>(truncated.size() - 8));
    Bytes riff = moh;
    // The header now claims two bytes more than there are. The size field leaves out the first 8
    // bytes, so the check is expected to report the claim as moh.size() + 2 against moh.size() on
    // disk.
    WriteU32(&riff[4], static_cast<uint32_t>(moh.size() - 8 + 2));
    // An MOH without its chunk: the LUN layout, checked as MOH.
    Bytes lun = moh;
    // Takes out the whole version chunk, its 8-byte header and 4 bytes of content. The RIFF size
    // must then be written again, or the file would fail on its size as well.
    lun.erase(lun.begin() + 38, lun.begin() + 50);
    WriteU32(&lun[4], static_cast<uint32_t>(lun.size() - 8));
    // Reuses the valid fmt content and leaves out the version chunk, so that LIST is the one chunk
    // an LUN file should not have.
    Bytes extra = WaveBuilder()
                      .Chunk("fmt ", Bytes(moh.begin() + 20, moh.begin() + 38))
                      .Chunk("LIST", Bytes(4, 'x'))
                      .DataBytes(Bytes(8000, 0xD5))
                      .Build();
    // 86 seconds of A-law: one more than MOH takes.
    std::vector<uint8_t> headers = ALawWaveHeaders(86 * 8000, 0x04030201u);
    // Header and body must both stand for 86 * 8000 = 688000 bytes. At 8000 bytes per second that
    // is 86000 ms against the limit of 85000, with no size error beside it.
    Bytes tooLong(headers.begin(), headers.end());
    tooLong.resize(tooLong.size() + 86 * 8000, 0xD5);

    // The last two numbers are the actual and expected values, and 0, 0 means that the row has
    // none to compare. In the truncated row, 58 is where the samples start, so the numbers count
    // the data chunk's content alone. The last row gives no target: the file must be recognised as
    // MOH by itself to get the same limit.
    const Case cases[] = {
        {"wrong rate", rate, TargetType::Moh, CheckSubject::Format, CheckProblem::Rate, 16000, 8000},
        {"mu-law", coding, TargetType::Moh, CheckSubject::Format, CheckProblem::Field, 0, 0},
        {"truncated body", truncated, TargetType::Moh, CheckSubject::Size, CheckProblem::Truncated,
         moh.size() - 58 - 100, moh.size() - 58},
        {"a wrong RIFF size", riff, TargetType::Moh, CheckSubject::Size, CheckProblem::RiffSize, moh.size(),
         moh.size() + 2},
        {"no version chunk", lun, TargetType::Moh, CheckSubject::Chunks, CheckProblem::NoVersion, 0, 0},
        {"version chunk in LUN", moh, TargetType::Lun, CheckSubject::Chunks, CheckProblem::ExtraChunk, 0, 0},
        {"another chunk", extra, TargetType::Lun, CheckSubject::Chunks, CheckProblem::ExtraChunk, 0, 0},
        {"too long", tooLong, TargetType::Moh, CheckSubject::Duration, CheckProblem::TooLong, 86000, 85000},
        {"too long by itself", tooLong, std::nullopt, CheckSubject::Duration, CheckProblem::TooLong, 86000, 85000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OutputCheck check = Damaged("damaged.wav", c.bytes, c.target);
        EXPECT_FALSE(check.passed());
        const CheckItem failed = OnlyFailure(check);
        EXPECT_EQ(failed.subject, c.subject);
        EXPECT_EQ(failed.problem, c.problem);
        if (c.actual || c.expected) {
            EXPECT_EQ(failed.actual, c.actual);
            EXPECT_EQ(failed.expected, c.expected);
        }
    }
    // The table compares numbers only, so the wording is checked here: a wrong field gives its
    // name and both values as text, and an unwanted chunk gives its id.
    const OutputCheck coded = Damaged("coded.wav", coding, TargetType::Moh);
    EXPECT_EQ(coded.items[0].text, "formatTag");
    EXPECT_EQ(coded.items[0].is, "7");
    EXPECT_EQ(coded.items[0].should, "6");
    EXPECT_EQ(Damaged("extra.wav", extra, TargetType::Lun).items[1].text, "LIST");
}

TEST_F(CheckTest, DamagedKorFilesFailTheirItem)
{
    // The header takes 200 bytes, with the codec name at 36 to 43: "PPCM_16" is seven characters,
    // and the eighth byte must be zero. The payload follows at 200, two bytes per sample.
    const Bytes korhq = ReadFile(Written(TargetType::KorHq, "korhq.bin"));
    struct Case {
        const char* what;
        // One byte is replaced at this offset in a fresh copy of the good file, so the sizes stay
        // right and no row inherits damage from another.
        size_t offset;
        uint8_t value;
        std::optional<TargetType> target;
        CheckSubject subject;
        CheckProblem problem;
        std::string field;
    };
    // The same codec damage is judged by the target asked for: 'G' at 36 is a bad codec field for
    // KOR_HQ, but for LUN the file is simply one of another target.
    const Case cases[] = {
        {"month 13", 1, 13, TargetType::KorHq, CheckSubject::KorHeader, CheckProblem::Field, "month"},
        {"day 0", 2, 0, TargetType::KorHq, CheckSubject::KorHeader, CheckProblem::Field, "day"},
        {"weekday 7", 3, 7, TargetType::KorHq, CheckSubject::KorHeader, CheckProblem::Field, "weekday"},
        {"minute 60", 5, 60, std::nullopt, CheckSubject::KorHeader, CheckProblem::Field, "minute"},
        {"a byte that must be 0", 100, 1, TargetType::KorHq, CheckSubject::KorHeader, CheckProblem::Field, "byte 100"},
        {"the codec's zero byte", 43, 'X', TargetType::KorHq, CheckSubject::Format, CheckProblem::Field, "codec"},
        {"the magic's last byte", 199, 0, TargetType::KorHq, CheckSubject::KorHeader, CheckProblem::Field, "magic"},
        {"another codec", 36, 'G', TargetType::KorHq, CheckSubject::Format, CheckProblem::Field, "codec"},
        {"PPCM16 as KOR", 0, 8, TargetType::Kor, CheckSubject::Format, CheckProblem::OtherTarget, ""},
        {"KOR_HQ as MOH", 0, 8, TargetType::Moh, CheckSubject::Format, CheckProblem::OtherTarget, ""},
        {"another codec as LUN", 36, 'G', TargetType::Lun, CheckSubject::Format, CheckProblem::OtherTarget, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = korhq;
        bytes[c.offset] = c.value;
        const OutputCheck check = Damaged("damaged.bin", bytes, c.target);
        const CheckItem failed = OnlyFailure(check);
        EXPECT_EQ(failed.subject, c.subject);
        EXPECT_EQ(failed.problem, c.problem);
        if (c.problem == CheckProblem::Field) {
            EXPECT_EQ(failed.text, c.field);
        }
        if (c.problem == CheckProblem::OtherTarget) {
            // The text names the target that the file looks like. With its codec name spoiled at
            // byte 36 the file is no longer taken for KOR_HQ, and KOR is what is reported.
            EXPECT_EQ(failed.text, c.offset == 36 ? "KOR" : "KOR_HQ");
        }
    }
    Bytes month = korhq;
    month[1] = 13;
    const CheckItem field = Damaged("month.bin", month, TargetType::KorHq).items[1];
    EXPECT_EQ(field.is, "13");
    EXPECT_EQ(field.should, "1-12");

    // Cut in the middle of a sample: an odd payload.
    Bytes truncated = korhq;
    // Two seconds are 16000 samples or 32000 payload bytes, so 31999 remain. The expected
    // korhq.size() - 201 is the 200-byte header and the byte removed here.
    truncated.pop_back();
    const CheckItem odd = OnlyFailure(Damaged("cut.bin", truncated, TargetType::KorHq));
    EXPECT_EQ(odd.problem, CheckProblem::OddPayload);
    EXPECT_EQ(odd.actual, korhq.size() - 201);

    // 181 seconds of PPCM16.
    Bytes tooLong(korhq.begin(), korhq.begin() + 200);
    // One second is 8000 samples of two bytes, hence 16000 bytes per second. The zero payload is
    // silence, which the speech item does not fail, so the duration stands alone.
    tooLong.resize(200 + 181 * 16000, 0);
    const CheckItem duration = OnlyFailure(Damaged("long.bin", tooLong, std::nullopt));
    EXPECT_EQ(duration.problem, CheckProblem::TooLong);
    EXPECT_EQ(duration.actual, 181000u);
    EXPECT_EQ(duration.expected, 180000u);
}

TEST_F(CheckTest, TesselFileOfTheLongestDurationPassesWithItsPadding)
{
    // The header is built directly and the payload is zeros, so this test needs no coder
    // installed.
    Bytes header = ExpectedKorHeader(kClock, "TESS_52");
    struct Case {
        uint64_t samples;
        bool passed;
    };
    // 180 s is 1 440 000 samples, 360 000 words of four codes; one word more
    // is too long.
    for (const Case c : {Case{1440000, true}, Case{1440004, false}}) {
        Bytes file = header;
        // Four samples share one 16-bit word: 1440000 / 4 * 2 = 720000 bytes pass and 720002 do
        // not. Case values must be multiples of four, as the integer division would drop the rest.
        file.resize(200 + c.samples / 4 * 2, 0);
        EXPECT_EQ(Damaged("kor.bin", file, TargetType::Kor).passed(), c.passed) << c.samples;
    }
}

// The speech level of an LUN file of two seconds of a 1 kHz tone at `dbov`
// (none: digital silence) is measured from its decoded A-law and worded by
// the usual band of telephone prompts.
TEST_F(CheckTest, SpeechLevelOfTheDecodedAudioHasItsVerdict)
{
    struct Case {
        const char* what;
        std::optional<double> dbov;
        CheckProblem problem;
    };
    const Case cases[] = {
        {"usual", -26.0, CheckProblem::None},
        {"quiet", -40.0, CheckProblem::QuietSpeech},
        {"loud", -15.0, CheckProblem::LoudSpeech},
        {"digital silence", std::nullopt, CheckProblem::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A sine's power is 3.01 dB below that of its peak.
        const double amplitude = c.dbov ? 32768.0 * std::pow(10.0, (*c.dbov + 3.0103) / 20.0) : 0.0;
        // No version gives the LUN layout. The headers already promise 16000 data bytes, so the
        // loop below must append exactly that many, or the size item would fail too.
        std::vector<uint8_t> headers = ALawWaveHeaders(2 * 8000, std::nullopt);
        Bytes file(headers.begin(), headers.end());
        // A step of pi / 4 gives eight samples per period, which is 1000 Hz at 8000 samples per
        // second.
        for (int i = 0; i < 2 * 8000; ++i)
            file.push_back(
                EncodeALaw(static_cast<int16_t>(std::lround(amplitude * std::sin(i * std::numbers::pi / 4)))));
        const OutputCheck check = Damaged("speech.wav", file, TargetType::Lun);
        ASSERT_EQ(check.items.back().subject, CheckSubject::Speech);
        const CheckItem& speech = check.items.back();
        EXPECT_EQ(speech.problem, c.problem);
        // A level outside the band fails the whole check, not just its own item, whereas silence
        // has no level to judge and passes.
        EXPECT_EQ(check.passed(), c.problem == CheckProblem::None);
        ASSERT_EQ(speech.dbov.has_value(), c.dbov.has_value());
        if (c.dbov) {
            // The tolerance leaves room for the rounding of the samples and for A-law's coarse
            // steps.
            EXPECT_NEAR(*speech.dbov, *c.dbov, 0.5);
        }
    }
}

TEST_F(CheckTest, FilesThatAreNoAnnouncementSayWhat)
{
    // When the format is not recognised at all, only the name can still be judged, so the items
    // that depend on the contents are left out. Code that indexes items must not count on six of
    // them.
    const OutputCheck text = Damaged("text.wav", Bytes{'h', 'e', 'l', 'l', 'o'}, TargetType::Moh);
    EXPECT_THAT(Subjects(text), ElementsAre(CheckSubject::Format, CheckSubject::Name));
    EXPECT_EQ(text.items[0].problem, CheckProblem::NotAnnouncement);

    // A proper wave file of the wrong coding is told apart from mere text: the failing field is
    // named. No target was asked for and none fits, so the target stays None.
    const OutputCheck pcm = Damaged("pcm.wav", WaveBuilder().Pcm(1, 8000).Data({1, 2, 3}).Build(), std::nullopt);
    EXPECT_EQ(pcm.target, TargetType::None);
    EXPECT_EQ(pcm.items[0].problem, CheckProblem::Field);
    EXPECT_EQ(pcm.items[0].text, "formatTag");

    // Calls the check directly, because Damaged would create the file.
    const OutputCheck missing = CheckAnnouncement(Path("missing.wav"), CheckRules{.target = TargetType::Lun});
    EXPECT_EQ(missing.items[0].problem, CheckProblem::Unreadable);
    EXPECT_FALSE(missing.passed());
}

TEST(FileNameCheck, PortableNamesAndTheirRule)
{
    struct Case {
        const char* path;
        // The longest name allowed, inclusive: the 32-character name fails at 31 and passes at 32.
        uint32_t length;
        CheckProblem problem;
        const char* character;
        uint64_t characters;
    };
    // Only the last part of the path counts, so the space in "some folder" does no harm. The first
    // offending character is reported whole, both bytes of its UTF-8 form. A bad character also
    // goes before excess length: eight umlauts against a limit of 7 give NameCharacter.
    const Case cases[] = {
        {"/tmp/some folder/greeting_2-a.wav", 31, CheckProblem::None, "", 0},
        {"greeting 2.wav", 31, CheckProblem::NameSpace, "", 0},
        {"/tmp/Begr\xC3\xBC\xC3\x9Fung.wav", 31, CheckProblem::NameCharacter, "\xC3\xBC", 0},
        {"hold+music.wav", 31, CheckProblem::NameCharacter, "+", 0},
        {"a-name-of-thirty-two-characters.", 31, CheckProblem::NameLength, "", 32},
        {"a-name-of-thirty-two-characters.", 32, CheckProblem::None, "", 0},
        // Characters are counted, not bytes: eight umlauts are eight.
        {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", 7, CheckProblem::NameCharacter, "\xC3\xA4",
         0},
        {"moh.wav", 6, CheckProblem::NameLength, "", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const CheckItem item = CheckFileName(c.path, c.length);
        EXPECT_EQ(item.subject, CheckSubject::Name);
        EXPECT_EQ(item.problem, c.problem);
        // The limit is reported even when the name passes, so this holds for all rows, while
        // `text` and `actual` are compared only for the problem they belong to.
        EXPECT_EQ(item.expected, c.length);
        if (c.problem == CheckProblem::NameCharacter) {
            EXPECT_EQ(item.text, c.character);
        }
        if (c.problem == CheckProblem::NameLength) {
            EXPECT_EQ(item.actual, c.characters);
        }
    }
    // The item shows the name without its directory, even where the directory has a space of its
    // own.
    EXPECT_EQ(CheckFileName("/tmp/x y/a b.wav", 31).is, "a b.wav");
}

} // namespace
} // namespace sonaris::test
