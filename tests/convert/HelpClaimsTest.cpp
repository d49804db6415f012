// What the help pages tell about the recordings the sources page takes and
// refuses, held against what the page does with such recordings. Each help
// page marks the statements of its list (data-claim="…"); the table below has
// the same claims, each with recordings of its kind and the page's answer to
// them, through the wizard with the decoder the program uses. A claim that
// the program no longer keeps, a claim one language lacks or one the table
// does not know, and a figure of the rules that the text no longer states,
// each fail here.

#include "tests/workflow/WorkflowFixture.h"
#include "ui/app/SoundFileDecoder.h"

#include "decode/SourceDecoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace sonaris;
using namespace sonaris::test;

namespace {

// A recording of one kind, written to the path given.
struct Recording {
    const char* what;
    std::function<void(const std::string& path)> write;
    bool accepted;
};

struct Claim {
    const char* name;
    std::vector<Recording> recordings;
    // Figures of the rule that the help's statement names, in kHz.
    std::vector<uint32_t> figures;
};

void WriteWave(const std::string& path, uint16_t channels, uint32_t rate, double seconds)
{
    WaveBuilder().Pcm(channels, rate).Data(Tone(seconds, rate, channels)).WriteTo(path);
}

// 24-bit PCM: each 16-bit value of the tone widened by a low byte of zero.
void Write24Bit(const std::string& path, uint32_t rate, double seconds)
{
    Bytes body;
    for (int16_t sample : Tone(seconds, rate, 1)) {
        body.push_back(0);
        PutU16(body, static_cast<uint16_t>(sample));
    }
    WaveBuilder().Format(1, 1, rate, 24).DataBytes(body).WriteTo(path);
}

const std::vector<Claim>& Claims()
{
    static const std::vector<Claim> claims = {
        {"taken-as-is",
         {{"16-bit mono at 8 kHz", [](const std::string& p) { WriteWave(p, 1, 8000, 2.0); }, true},
          {"16-bit stereo at 44.1 kHz", [](const std::string& p) { WriteWave(p, 2, 44100, 2.0); }, true}},
         {}},
        {"decoded",
         {{"24-bit mono at 48 kHz", [](const std::string& p) { Write24Bit(p, 48000, 2.0); }, true},
          {"16-bit mono at 11.025 kHz", [](const std::string& p) { WriteWave(p, 1, 11025, 2.0); }, true},
          {"16-bit, four channels, at 16 kHz", [](const std::string& p) { WriteWave(p, 4, 16000, 2.0); }, true}},
         {ResampleRate / 1000}},
        {"one-second",
         {{"mono, 0.9 s", [](const std::string& p) { WriteWave(p, 1, 8000, 0.9); }, false},
          {"stereo, 0.5 s", [](const std::string& p) { WriteWave(p, 2, 8000, 0.5); }, true},
          {"stereo, 0.4 s", [](const std::string& p) { WriteWave(p, 2, 8000, 0.4); }, false}},
         {}},
        {"unreadable",
         {{"text", [](const std::string& p) { std::ofstream(p) << "no sound in here\n"; }, false},
          {"WAVE cut inside its header",
           [](const std::string& p) { WaveBuilder().Pcm(1, 8000).Data(Tone(2.0, 8000, 1)).CutTo(30).WriteTo(p); },
           false},
          {"16-bit mono below the lowest rate", [](const std::string& p) { WriteWave(p, 1, 999, 2.0); }, false},
          {"16-bit mono at the lowest rate", [](const std::string& p) { WriteWave(p, 1, 1000, 2.0); }, true}},
         {LowestRecordingRate / 1000, HighestRecordingRate / 1000}},
    };
    return claims;
}

// The statements of a help page by claim, as plain text (tags and no-break
// spaces as spaces).
std::map<std::string, std::string> ClaimsOfPage(const std::string& folder)
{
    std::ifstream in(std::string(HELP_DIR) + "/" + folder + "/index.htm");
    std::stringstream page;
    page << in.rdbuf();
    const std::string text = page.str();
    std::map<std::string, std::string> found;
    const std::regex element(R"re(<(li|p) data-claim="([^"]+)">([\s\S]*?)</\1>)re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), element); it != std::sregex_iterator(); ++it) {
        std::string statement = std::regex_replace((*it)[3].str(), std::regex("<[^>]*>|&nbsp;|\xC2\xA0"), " ");
        EXPECT_TRUE(found.emplace((*it)[2].str(), statement).second) << "claim " << (*it)[2] << " twice";
    }
    return found;
}

class HelpClaims : public ::testing::TestWithParam<const char*> { };

TEST_P(HelpClaims, ThePageStatesEveryClaimOfTheTableAndNoOther)
{
    const std::map<std::string, std::string> page = ClaimsOfPage(GetParam());
    std::set<std::string> named;
    for (const auto& [name, statement] : page)
        named.insert(name);
    std::set<std::string> table;
    for (const Claim& claim : Claims())
        table.insert(claim.name);
    EXPECT_EQ(named, table);
    for (const Claim& claim : Claims()) {
        const auto statement = page.find(claim.name);
        if (statement == page.end())
            continue;
        for (uint32_t figure : claim.figures)
            EXPECT_TRUE(
                std::regex_search(statement->second, std::regex("(^|[^0-9,.])" + std::to_string(figure) + "\\s*kHz")))
                << claim.name << " does not name " << figure << " kHz: " << statement->second;
    }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, HelpClaims, ::testing::Values("en", "de", "fr", "it", "nl", "pt", "es"));

class SourcesPageKeepsTheClaims : public HeadlessTest {
protected:
    void SetUp() override { wizard.wizard().decoder = &decoder; }
    SoundFileDecoder decoder;
};

TEST_F(SourcesPageKeepsTheClaims, EachRecordingIsTakenOrRefusedAsTheHelpSays)
{
    ToStep2(TargetType::Moh);
    wizard.step2()->SelectOneSource();
    int index = 0;
    for (const Claim& claim : Claims()) {
        for (const Recording& recording : claim.recordings) {
            SCOPED_TRACE(std::string(claim.name) + ": " + recording.what);
            const std::string path = Path("recording-" + std::to_string(index++) + ".wav");
            recording.write(path);
            EXPECT_EQ(wizard.ChooseSourceFile(1, path), recording.accepted);
        }
    }
}

} // namespace
