#pragma once

#include "OutputGeneration.h"
#include "Wizard.h"

#include <optional>
#include <string>

namespace sonaris {

// Step 5: the output file, chosen with a save dialog; Ready writes it.
class Step5Page : public WizardPage {
public:
    explicit Step5Page(Wizard& wizard);
    ~Step5Page() override;

    // The save dialog is about to open.
    void BeginChooseOutputFile();
    // It has closed with a path, or without one when cancelled.
    void EndChooseOutputFile(const std::optional<std::string>& path);

    // What the output generation gave: the result and its mark are shown.
    void ShowResult(const OutputResult& result);

    std::string outputFile;
    // Text of the result shown after a success; none before.
    TextId resultText{0};
    bool successShown = false;
    OutputEnvironment environment;

private:
    Wizard& wizard_;
};

} // namespace sonaris
