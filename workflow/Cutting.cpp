#include "Cutting.h"

namespace sonaris {

void CutSelection(Wizard& wizard, bool first)
{
    ConversionState& s = wizard.state;
    ProgramLog& log = wizard.log();
    wizard.window.SetWaitCursor(true);
    wizard.ShowStatus(Status::Cutting);
    log.Write("Step3", "Data preparation ...");

    const uint32_t begin = first ? s.selBegin1 : s.selBegin2;
    const uint32_t end = first ? s.selEnd1 : s.selEnd2;
    const DataBuffer data = s.wave.GetData(begin, end);
    const uint32_t length = end - begin;
    log.Write("Step3", Format("%d ms selected (%d)", static_cast<int>(length / BytesPerMillisecond), first ? 1 : 2));

    if (data) {
        // A cut that cannot be written shows when step 4 opens it.
        s.wave.WritePcm16_8kHz_Mono(s.PathOf(first ? TempFile::Cut1 : TempFile::Cut2), data.data(), length);
        log.Write("Step3", "Data preparation passed");
        wizard.ShowStatus(Status::Idle);
    } else {
        log.Error("Step3", s.wave.lastError);
        wizard.ShowStatus(Status::Failure);
    }
    wizard.window.SetWaitCursor(false);
}

} // namespace sonaris
