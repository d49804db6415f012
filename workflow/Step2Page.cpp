#include "Step2Page.h"

#include "SourceCheck.h"

namespace sonaris {

namespace {
constexpr const char* kPrefix = "Step2";
}

Step2Page::Step2Page(Wizard& wizard) : wizard_(wizard)
{
    ConversionState& s = wizard_.state;
    s.step2Page = this;
    wizard_.log().Write(kPrefix, "Dialog entered");
    // Sources accepted before are trusted without a new test.
    if (s.sourceCount == 1) {
        shownFile1 = s.sourceFile1;
        wizard_.SetNavigation(Nav::Both);
        sourceOk1 = true;
    } else if (s.sourceCount == 2) {
        shownFile1 = s.sourceFile1;
        shownFile2 = s.sourceFile2;
        wizard_.SetNavigation(Nav::Both);
        sourceOk1 = sourceOk2 = true;
    } else {
        wizard_.SetNavigation(Nav::BackOnly);
    }
    // A new visit prepares the sources again from their start.
    s.secondPass = 0;
    s.preparedFile1.clear();
    s.preparedFile2.clear();
    s.selBegin1 = s.selBegin2 = 0;
    s.selEnd1 = s.selEnd2 = MaxSelectionLength(s.targetType);
    wizard_.ShowStatus(Status::Idle);
}

Step2Page::~Step2Page()
{
    wizard_.log().Write(kPrefix, "Dialog closed");
    wizard_.state.step2Page = nullptr;
}

void Step2Page::SelectOneSource()
{
    ConversionState& s = wizard_.state;
    wizard_.log().Write(kPrefix, "Single source selected");
    shownFile2.clear();
    s.sourceFile2.clear();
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
    (source == 1 ? shownFile1 : shownFile2).clear();
    (source == 1 ? s.sourceFile1 : s.sourceFile2).clear();
    wizard_.SetNavigation(Nav::None);
    wizard_.ShowStatus(Status::Empty);
    (source == 1 ? sourceOk1 : sourceOk2) = false;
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
    (source == 1 ? s.sourceFile1 : s.sourceFile2) = *path;
    (source == 1 ? shownFile1 : shownFile2) = *path;
    wizard_.log().Write(kPrefix, Format("Loading %s (%d)", path->c_str(), source));

    if (!CheckSource(wizard_, *path)) {
        wizard_.SetNavigation(Nav::BackOnly);
        wizard_.ShowStatus(Status::Refused);
        wizard_.window.ShowWarningBox(10103);
        return false;
    }
    (source == 1 ? sourceOk1 : sourceOk2) = true;
    const bool otherReady = source == 1 ? (!shownFile2.empty() && sourceOk2) : (!shownFile1.empty() && sourceOk1);
    const bool complete = (s.sourceCount == 1 && source == 1) || (s.sourceCount == 2 && otherReady);
    wizard_.SetNavigation(complete ? Nav::Both : Nav::BackOnly);
    wizard_.ShowStatus(Status::Idle);
    return true;
}

} // namespace sonaris
