#include "Cutting.h"

#include "platform/Files.h"

namespace sonaris {

void CutSelection(Wizard& wizard, bool first)
{
    ConversionState& s = wizard.state;
    ProgramLog& log = wizard.log();
    wizard.window.SetWaitCursor(true);
    wizard.ShowStatus(Status::Cutting);
    log.Write("Step3", "Data preparation ...");

    const Channel& channel = s.channels[first ? 0 : 1];
    const uint32_t begin = channel.selBegin;
    const uint32_t end = channel.selEnd;
    const DataBuffer data = s.wave.GetData(begin, end);
    const uint32_t length = end - begin;
    log.Write("Step3", Format("%d ms selected (%d)", static_cast<int>(length / BytesPerMillisecond), first ? 1 : 2));

    const std::string cut = s.PathOf(first ? TempFile::Cut1 : TempFile::Cut2);
    if (data && s.wave.WritePcm16_8kHz_Mono(cut, data.data(), length)) {
        log.Write("Step3", "Data preparation passed");
        wizard.ShowStatus(Status::Idle);
    } else {
        // No cut, and none from an earlier visit either: step 4 must not
        // go on with a section the user did not select, or with half of one.
        if (cut != s.wave.fileName)
            RemoveFile(cut);
        log.Error("Step3", s.wave.lastError);
        wizard.ShowStatus(Status::Failure);
    }
    wizard.window.SetWaitCursor(false);
}

} // namespace sonaris
