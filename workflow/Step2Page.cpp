/*
 * Takes a picked file to an accepted channel, or gathers many recordings into a batch list. A
 * choice runs through BeginChooseFile and then EndChooseFile, which decodes the file if needed,
 * tests it and sets the navigation from the source count and the ok marks. In the channel,
 * chosenFile is what the user picked and sourceFile is what was tested, possibly a decoded copy.
 * The batch list exists only in the several-recordings mode; picking one or two sources destroys
 * it.
 */
#include "Step2Page.h"

#include "RecentRecordings.h"
#include "SourceCheck.h"

#include <algorithm>
#include <utility>

namespace sonaris {

namespace {
constexpr const char* kPrefix = "Step2";
}

Step2Page::Step2Page(Wizard& wizard) : wizard_(wizard)
{
    ConversionState& s = wizard_.state;
    wizard_.log().Write(kPrefix, "Dialog entered");
    // Sources accepted before are trusted without a new test.
    if (s.sourceCount == 1 || s.sourceCount == 2) {
        for (int source = 1; source <= s.sourceCount; ++source) {
            // The page's own fields start empty on each visit, so they are refilled from the
            // channels. The ok mark is needed too, because EndChooseFile reads it for the other
            // source.
            ShownFile(source) = ChannelOf(source).chosenFile;
            SourceOk(source) = true;
        }
        wizard_.SetNavigation(Nav::Both);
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
    if (s.sourceCount == 0 && !s.proposedSource.empty()) {
        // The proposal is emptied before the file is tested, so a refused one is not tried again
        // on the next visit.
        const std::string proposed = std::exchange(s.proposedSource, {});
        // This must come before EndChooseFile, which enables Next for source 1 alone only when the
        // source count is 1.
        SelectOneSource();
        BeginChooseFile(1);
        EndChooseFile(1, proposed);
    }
}

Step2Page::~Step2Page() { wizard_.log().Write(kPrefix, "Dialog closed"); }

Channel& Step2Page::ChannelOf(int source) { return wizard_.state.channels[source == 1 ? 0 : 1]; }

std::string Step2Page::ReadableForm(int source, const std::string& path)
{
    RecordingDecoder* decoder = wizard_.decoder;
    if (!decoder || decoder->TakesAsIs(path))
        return path;
    // Each source decodes to its own working file, so decoding one does not replace the copy the
    // other channel refers to.
    const std::string decodedPath = wizard_.state.PathOf(source == 1 ? TempFile::Decoded1 : TempFile::Decoded2);
    wizard_.window.SetWaitCursor(true);
    const RecordingDecoder::Result decoded = decoder->Decode(path, decodedPath);
    wizard_.window.SetWaitCursor(false);
    // What nothing can read goes to the check as it is, which refuses it;
    // the decoder's reason is told after the check's.
    if (!decoded.ok) {
        refused_ = decoded;
        return path;
    }
    wizard_.log().Write(kPrefix, Format("Decoded from %u Hz, %u channel(s) to 16-bit PCM, %u Hz, %u channel(s)",
                                        decoded.sourceRate, decoded.sourceChannels, decoded.rate, decoded.channels));
    return decodedPath;
}

void Step2Page::SelectOneSource()
{
    ConversionState& s = wizard_.state;
    wizard_.log().Write(kPrefix, "Single source selected");
    batch_.reset();
    ShownFile(2).clear();
    s.channels[1].chosenFile.clear();
    s.channels[1].sourceFile.clear();
    // A source 1 that has already passed is enough here, so Next is enabled without choosing it
    // again, as after a switch back from two sources.
    if (!ShownFile(1).empty() && SourceOk(1))
        wizard_.SetNavigation(Nav::Both);
    s.sourceCount = 1;
    SourceOk(2) = false;
}

void Step2Page::SelectTwoSources()
{
    wizard_.log().Write(kPrefix, "Two sources selected");
    batch_.reset();
    // Source 1 keeps its file and its mark. Next comes back when EndChooseFile accepts one source
    // while the other is ready.
    wizard_.SetNavigation(Nav::BackOnly);
    wizard_.state.sourceCount = 2;
}

// The former choice is dropped before the dialog opens, so cancelling leaves the source empty
// instead of bringing the old file back.
void Step2Page::BeginChooseFile(int source)
{
    ShownFile(source).clear();
    ChannelOf(source).chosenFile.clear();
    ChannelOf(source).sourceFile.clear();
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
    Channel& channel = ChannelOf(source);
    channel.chosenFile = *path;
    ShownFile(source) = *path;
    wizard_.log().Write(kPrefix, Format("Loading %s (%d)", path->c_str(), source));
    RememberRecording(s, *path);
    // ReadableForm fills this only when decoding fails. Without the reset, the reason kept from an
    // earlier file could be reported for this one.
    refused_ = {};
    SourceRefusal refusal = SourceRefusal::None;
    bool accepted = false;
    // A FIFO or a device is never opened: opening one waits for good.
    if (const std::string notAFile = NotARecordingFile(*path); !notAFile.empty()) {
        channel.sourceFile = *path;
        wizard_.log().Error(kPrefix, notAFile);
        refusal = SourceRefusal::NotAFile;
    } else {
        channel.sourceFile = ReadableForm(source, *path);
        accepted = CheckSource(wizard_, channel.sourceFile, &refusal);
        // A decoder reason replaces the check's reason in the message box. When it is None, the
        // decoder did not refuse the file and the check's own reason stands.
        if (!accepted && refused_.refusal != SourceRefusal::None) {
            wizard_.log().Error(kPrefix, refused_.error);
            refusal = refused_.refusal;
        }
    }

    if (!accepted) {
        wizard_.SetNavigation(Nav::BackOnly);
        wizard_.ShowStatus(Status::Refused);
        wizard_.window.ShowRefusalBox(Texts::RefusedSourceBox, RefusalText(refusal), refused_.refusedRate);
        return false;
    }
    SourceOk(source) = true;
    const int other = source == 1 ? 2 : 1;
    const bool otherReady = !ShownFile(other).empty() && SourceOk(other);
    // With two sources, accepting source 1 first leaves only Back; accepting source 2 while source
    // 1 is ready then gives both buttons. With one source, only source 1 completes the page.
    const bool complete = (s.sourceCount == 1 && source == 1) || (s.sourceCount == 2 && otherReady);
    wizard_.SetNavigation(complete ? Nav::Both : Nav::BackOnly);
    wizard_.ShowStatus(Status::Idle);
    return true;
}

void Step2Page::SelectSeveralRecordings()
{
    ConversionState& s = wizard_.state;
    wizard_.log().Write(kPrefix, "Several recordings selected");
    for (int source = 1; source <= 2; ++source) {
        ShownFile(source).clear();
        SourceOk(source) = false;
        ChannelOf(source).chosenFile.clear();
        ChannelOf(source).sourceFile.clear();
    }
    s.sourceCount = 0;
    // A list that already exists is kept, so selecting this mode again loses no rows.
    if (!batch_)
        batch_ = std::make_unique<BatchList>(s.targetType, wizard_.decoder, s.PathOf("_list_check.wav"));
    wizard_.SetNavigation(Nav::BackOnly);
}

size_t Step2Page::AddRecordings(const std::vector<std::string>& paths)
{
    if (!batch_)
        return 0;
    ConversionState& s = wizard_.state;
    wizard_.window.SetWaitCursor(true);
    // The row count before the call marks where the new rows begin, which relies on Add appending
    // them. With 3 rows listed and 2 added, the loop below logs indexes 3 and 4, and only those
    // two decide the status.
    const size_t first = batch_->rows().size();
    const size_t added = batch_->Add(paths);
    wizard_.window.SetWaitCursor(false);
    for (size_t index = first; index < batch_->rows().size(); ++index) {
        const BatchRecording& row = batch_->rows()[index];
        if (row.accepted) {
            wizard_.log().Write(kPrefix, Format("Listed %s", row.path.c_str()));
            RememberRecording(s, row.path);
        } else {
            wizard_.log().Error(kPrefix, Format("Not listed %s: %s", row.path.c_str(), row.reason.c_str()));
        }
    }
    const bool anyRefused = std::any_of(batch_->rows().begin() + static_cast<std::ptrdiff_t>(first),
                                        batch_->rows().end(), [](const BatchRecording& row) { return !row.accepted; });
    wizard_.ShowStatus(anyRefused ? Status::Refused : Status::Idle);
    return added;
}

// To be called only while a list exists, since batch_ is read directly. Navigation stays off until
// BatchEnded restores Back.
void Step2Page::BatchStarted()
{
    wizard_.log().Write(kPrefix, Format("Converting %u recording(s)", static_cast<unsigned>(batch_->AcceptedCount())));
    wizard_.SetNavigation(Nav::None);
}

void Step2Page::BatchEnded(const std::vector<ReportRow>& report)
{
    for (const ReportRow& row : report) {
        // A row that is neither written nor failed gets no log line.
        if (row.result == ReportRow::Result::Written)
            wizard_.log().Write(kPrefix, "Written " + row.output);
        else if (row.result == ReportRow::Result::Failed)
            wizard_.log().Error(kPrefix, row.recording + ": " + row.reason);
    }
    wizard_.log().Write(kPrefix, "List converted");
    wizard_.SetNavigation(Nav::BackOnly);
}

} // namespace sonaris
