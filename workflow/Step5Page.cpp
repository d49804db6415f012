/*
 * Handles the choice of the output file and shows the result once it is written. Each visit starts
 * with no file name and outputWritten false. BeginChooseOutputFile locks the buttons, so
 * EndChooseOutputFile must follow even after a cancel.
 */
#include "Step5Page.h"

namespace sonaris {

namespace {
constexpr const char* kPrefix = "Step5";
}

Step5Page::Step5Page(Wizard& wizard) : wizard_(wizard)
{
    wizard_.log().Write(kPrefix, "Dialog entered");
    wizard_.window.ClosePlayerPanel();
    wizard_.state.outputWritten = false;
    wizard_.window.ShowCloseButton(Texts::CloseButton);
    wizard_.SetNavigation(Nav::ReadyBack);
}

Step5Page::~Step5Page() { wizard_.log().Write(kPrefix, "Dialog closed"); }

void Step5Page::BeginChooseOutputFile()
{
    outputFile.clear();
    wizard_.SetNavigation(Nav::Locked);
    wizard_.ShowStatus(Status::Empty);
}

void Step5Page::EndChooseOutputFile(const std::optional<std::string>& path)
{
    if (path)
        outputFile = *path;
    // An empty path counts as no choice, like a cancelled dialog.
    if (!outputFile.empty()) {
        wizard_.log().Write(kPrefix, Format("Result file %s", outputFile.c_str()));
        wizard_.SetNavigation(Nav::ReadyBoth);
    } else {
        wizard_.SetNavigation(Nav::ReadyBack);
    }
    wizard_.ShowStatus(Status::Idle);
}

void Step5Page::ShowResult(const OutputResult& result)
{
    // Without a written file, the text and mark stay as they were.
    if (!result.written)
        return;
    resultText = result.resultText;
    successShown = true;
}

} // namespace sonaris
