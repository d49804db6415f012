#include "Step2Page.h"

#include "SourceCheck.h"

namespace sonaris {

namespace {
constexpr const char* kPrefix = "Step2";
}

Step2Page::Step2Page(Wizard& wizard) : wizard_(wizard)
{
    ConversionState& s = wizard_.state;
    wizard_.log().Write(kPrefix, "Dialog entered");
    // Sources accepted before are trusted without a new test.
    if (s.sourceCount == 1) {
        shownFile1 = s.channels[0].sourceFile;
        wizard_.SetNavigation(Nav::Both);
        sourceOk1 = true;
    } else if (s.sourceCount == 2) {
        shownFile1 = s.channels[0].sourceFile;
        shownFile2 = s.channels[1].sourceFile;
        wizard_.SetNavigation(Nav::Both);
        sourceOk1 = sourceOk2 = true;
    } else {
        wizard_.SetNavigation(Nav::BackOnly);
    }
    // A new visit prepares the sources again from their start.
    s.secondPass = false;
    for (Channel& channel : s.channels) {
        channel.preparedFile.clear();
        channel.selBegin = 0;
        channel.selEnd = MaxSelectionLength(s.targetType);
    }
    wizard_.ShowStatus(Status::Idle);
}

Step2Page::~Step2Page() { wizard_.log().Write(kPrefix, "Dialog closed"); }

void Step2Page::SelectOneSource()
{
    ConversionState& s = wizard_.state;
    wizard_.log().Write(kPrefix, "Single source selected");
    shownFile2.clear();
    s.channels[1].sourceFile.clear();
    if (!shownFile1.empty() && sourceOk1)
        wizard_.SetNavigation(Nav::Both);
    s.sourceCount = 1;
    sourceOk2 = false;
}

void Step2Page::SelectTwoSources()
{
    wizard_.log().Write(kPrefix, "Two sources selected");
    wizard_.SetNavigation(Nav::BackOnly);
    wizard_.state.sourceCount = 2;
}

void Step2Page::BeginChooseFile(int source)
{
    ConversionState& s = wizard_.state;
    ShownFile(source).clear();
    s.channels[source == 1 ? 0 : 1].sourceFile.clear();
    wizard_.SetNavigation(Nav::None);
    wizard_.ShowStatus(Status::Empty);
    SourceOk(source) = false;
}

bool Step2Page::EndChooseFile(int source, const std::optional<std::string>& path)
{
    ConversionState& s = wizard_.state;
    if (!path) {
        wizard_.SetNavigation(Nav::BackOnly);
        wizard_.ShowStatus(Status::Idle);
        return false;
    }
    wizard_.ShowStatus(Status::Testing);
    s.channels[source == 1 ? 0 : 1].sourceFile = *path;
    ShownFile(source) = *path;
    wizard_.log().Write(kPrefix, Format("Loading %s (%d)", path->c_str(), source));

    if (!CheckSource(wizard_, *path)) {
        wizard_.SetNavigation(Nav::BackOnly);
        wizard_.ShowStatus(Status::Refused);
        wizard_.window.ShowWarningBox(Texts::RefusedSourceBox);
        return false;
    }
    SourceOk(source) = true;
    const int other = source == 1 ? 2 : 1;
    const bool otherReady = !ShownFile(other).empty() && SourceOk(other);
    const bool complete = (s.sourceCount == 1 && source == 1) || (s.sourceCount == 2 && otherReady);
    wizard_.SetNavigation(complete ? Nav::Both : Nav::BackOnly);
    wizard_.ShowStatus(Status::Idle);
    return true;
}

} // namespace sonaris
