#include "MixingJob.h"

namespace sonaris {

namespace {

// The level index of AdjustLevel is the attenuation in dB: slider step −7 is −14 dB.
bool SetLevel(Wizard& wizard, WaveFile& wave, int32_t level, int channel, const std::string& dest)
{
    // The file was opened, not analysed, and an earlier run used the bit up.
    wave.allowedOps = CanAdjustLevel;
    if (wave.AdjustLevel(dest, -2 * level)) {
        wizard.log().Write("Step4", Format("Set level to %d dB (%d)", 2 * level, channel));
        return true;
    }
    wizard.log().Error("Step4", Format("Unable to set volume (%d): %s", channel, wave.lastError.c_str()));
    return false;
}

} // namespace

bool SetLevelChannel1(Wizard& wizard, const std::string& dest)
{
    Channel& channel = wizard.state.channels[0];
    return SetLevel(wizard, channel.section, channel.level, 1, dest);
}

bool SetLevelChannel2(Wizard& wizard, const std::string& dest)
{
    Channel& channel = wizard.state.channels[1];
    return SetLevel(wizard, channel.section, channel.level, 2, dest);
}

namespace {

// A section the mix takes: opened, and analysed as a 16-bit PCM file (the
// analysis finds it ready for no operation, which does not matter here).
bool OpenSection(WaveFile& wave, const std::string& path)
{
    int formatRead = 0;
    if (!wave.Open(path))
        return false;
    static_cast<void>(wave.Analyse(formatRead));
    return formatRead == 1;
}

} // namespace

bool MixChannels(Wizard& wizard, const std::string& dest)
{
    const ConversionState& s = wizard.state;
    WaveFile channel1;
    WaveFile channel2;
    bool mixed = false;
    if (OpenSection(channel1, s.PathOf(TempFile::Vol1)) && OpenSection(channel2, s.PathOf(TempFile::Vol2))) {
        // The overlay is as long as what GetData gave: the whole samples the
        // file holds, which its header may state otherwise.
        if (const DataBuffer overlay = channel2.GetData(0, 0))
            mixed = channel1.Mixing(dest, overlay.data(), overlay.size, static_cast<uint32_t>(s.reduction1), s.delay2);
    }
    if (mixed) {
        channel1.Close();
        channel2.Close();
        return true;
    }
    if (!channel1.lastError.empty())
        wizard.log().Error("Step4 (e1)", channel1.lastError);
    else
        wizard.log().Error("Step4 (e2)", channel2.lastError);
    wizard.ShowStatus(Status::Failure);
    wizard.SetNavigation(Nav::None);
    channel1.Close();
    channel2.Close();
    return false;
}

} // namespace sonaris
