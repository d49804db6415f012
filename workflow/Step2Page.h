#pragma once

#include "BatchList.h"
#include "BatchRun.h"
#include "Wizard.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sonaris {

// Step 2: one source or two, each picked with a file dialog and tested at
// once. Next is enabled only when every needed source has passed. Opening the
// page discards what step 3 prepared before. A recording in another format is
// decoded first when the wizard has a decoder, and its decoded copy is tested.
class Step2Page : public WizardPage {
public:
    explicit Step2Page(Wizard& wizard);
    ~Step2Page() override;

    void SelectOneSource();
    void SelectTwoSources();
    // Several recordings converted at once from a list, each taken whole;
    // the wizard's later steps are not used.
    void SelectSeveralRecordings();
    bool severalRecordings() const { return batch_ != nullptr; }
    // The list, while several recordings are chosen.
    BatchList* batch() { return batch_.get(); }
    // Adds recordings or folders of recordings to the list; the number of
    // rows added.
    size_t AddRecordings(const std::vector<std::string>& paths);
    // The list's conversion starts, or has ended with its report: the
    // buttons are locked while it runs, and each recording's outcome is
    // logged at the end.
    void BatchStarted();
    void BatchEnded(const std::vector<ReportRow>& report);

    // The file dialog of source 1 or 2 is about to open.
    void BeginChooseFile(int source);
    // It has closed with a path, or without one when cancelled. True when the
    // file was accepted.
    bool EndChooseFile(int source, const std::optional<std::string>& path);

    // What the page shows of each source: the file chosen, and whether it
    // passed the check.
    struct SourceField {
        std::string shownFile;
        bool ok = false;
    };
    std::array<SourceField, 2> sources;

    // The fields of source 1 or 2.
    std::string& ShownFile(int source) { return sources[source == 1 ? 0 : 1].shownFile; }
    bool& SourceOk(int source) { return sources[source == 1 ? 0 : 1].ok; }

private:
    Channel& ChannelOf(int source);
    // The file the chain reads for a chosen one: the file itself when the
    // chain takes it as it is (or there is no decoder), else its decoded copy
    // in the working folder, or the file itself when nothing can read it.
    std::string ReadableForm(int source, const std::string& path);

    // What the decoder said of the last file it could not read.
    RecordingDecoder::Result refused_;

    Wizard& wizard_;
    std::unique_ptr<BatchList> batch_;
};

} // namespace sonaris
