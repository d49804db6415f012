// The temporary files of a conversion and the longest selection per target.

#include "WorkflowFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAreArray;

namespace {

// The names are spelled out here and not taken from TempFile::All, so a renamed, missing or added
// entry there makes the tests fail.
const std::vector<std::string> kTemporaryNames = {
    "_temp_chunk.wav", "_temp_mono.wav",       "_temp_level.wav",  "_temp_prefilter.wav", "_temp_freq1.wav",
    "_temp_freq.wav",  "_temp_postfilter.wav", "_temp_filter.wav", "_temp_res1.wav",      "_temp_res2.wav",
    "_temp_cut1.wav",  "_temp_cut2.wav",       "_temp_vol1.wav",   "_temp_vol2.wav",      "_temp_mix.wav",
    "_temp_alaw.wav",  "_temp_enc.wav",        "_temp_enc.enc",    "f_bns_spectra.wav",
};

class TemporaryFiles : public WorkflowTest { };

TEST_F(TemporaryFiles, NineteenNamesInRemovalOrder)
{
    // ElementsAreArray compares position by position, so the order and the count are checked along
    // with the names.
    EXPECT_THAT(std::vector<std::string>(TempFile::All.begin(), TempFile::All.end()),
                ElementsAreArray(kTemporaryNames));
}

TEST_F(TemporaryFiles, DeleteRemovesEveryOneAndNothingElse)
{
    for (const auto& name : kTemporaryNames)
        WriteFile(Path(name), Bytes{1, 2, 3});
    WriteFile(Path("music.wav"), Bytes{1});
    // This name has the prefix of the temporary files but is not in the list. It must survive, so
    // deletion has to go by exact names and not by a pattern.
    WriteFile(Path("_temp_other.wav"), Bytes{1});
    const size_t before = LogSize();

    state.DeleteTemporaryFiles();

    for (const auto& name : kTemporaryNames)
        EXPECT_FALSE(Exists(name)) << name;
    EXPECT_TRUE(Exists("music.wav"));
    EXPECT_TRUE(Exists("_temp_other.wav"));
    EXPECT_TRUE(Exists("LogFile.txt"));
    // The log lies in the same directory and must neither be removed nor gain a line from the
    // deletion.
    EXPECT_EQ(LogSize(), before);
}

TEST_F(TemporaryFiles, DeleteWithNoneThereIsSilentAndChangesNoMember)
{
    // The members get values other than their initial ones, so a reset during the deletion would
    // be noticed. preparedFile even names one of the files to be deleted, and still it must keep
    // its path.
    state.step = Step::Written;
    state.targetType = TargetType::Kor;
    state.channels[0].preparedFile = Path(TempFile::Res1);
    state.channels[0].selEnd = 320000;
    state.outputWritten = 1;

    state.DeleteTemporaryFiles();

    EXPECT_TRUE(LogLines().empty());
    EXPECT_EQ(state.step, Step::Written);
    EXPECT_EQ(state.targetType, TargetType::Kor);
    EXPECT_EQ(state.channels[0].preparedFile, Path(TempFile::Res1));
    EXPECT_EQ(state.channels[0].selEnd, 320000u);
    EXPECT_EQ(state.outputWritten, 1);
}

TEST_F(TemporaryFiles, SpectraFileAloneIsRemoved)
{
    // This name is the last in the list and the only one without the common prefix. The eighteen
    // missing files before it must not end the deletion early.
    WriteFile(Path("f_bns_spectra.wav"), Bytes{0});
    state.DeleteTemporaryFiles();
    EXPECT_FALSE(Exists("f_bns_spectra.wav"));
}

TEST(MaxSelection, LongestSelectionPerTarget)
{
    // The limit depends on the target alone; Kor and KorHq share the same one.
    EXPECT_EQ(MaxSelectionLength(TargetType::Moh), 1360000u);
    EXPECT_EQ(MaxSelectionLength(TargetType::Kor), 2880000u);
    EXPECT_EQ(MaxSelectionLength(TargetType::KorHq), 2880000u);
    EXPECT_EQ(MaxSelectionLength(TargetType::Lun), 19200000u);
}

TEST(InitialState, MembersStartAsTheConversionExpects)
{
    // A plain default-constructed state is examined, without the fixture, so the values come from
    // the member initialisation itself.
    ConversionState s;
    EXPECT_EQ(s.step, Step::Target);
    EXPECT_EQ(s.targetType, TargetType::None);
    EXPECT_EQ(s.sourceCount, 0);
    EXPECT_FALSE(s.secondPass);
    EXPECT_EQ(s.channels[0].level, 0);
    EXPECT_EQ(s.reduction1, 0);
    EXPECT_FALSE(s.outputWritten);
}

} // namespace
