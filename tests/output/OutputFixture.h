#pragma once

// A finished mix in a program directory of its own, the wizard standing on
// step 5 with an output file chosen, and the coder libraries at hand.

#include "tests/workflow/WorkflowFixture.h"

#include <filesystem>

namespace sonaris::test {

class OutputTest : public WorkflowTest {
protected:
    // 2008-03-07 was a Friday.
    static constexpr LocalTime kClock{2008, 3, 7, 5, 14, 5};

    // Puts `samples` as _temp_mix.wav and opens step 5 for `target` with
    // `output` chosen; Ready is then one Next() away.
    void PrepareStep5(uint32_t target, const std::vector<int16_t>& samples, const std::string& output)
    {
        WaveBuilder().Pcm(1, 8000).Data(samples).WriteTo(Path(TempFile::Mix));
        state.targetType = target;
        state.sourceCount = 1;
        state.step = 5;
        wizard.OpenPage(5);
        wizard.step5()->environment.clock = [] { return kClock; };
        wizard.ChooseOutputFile(output);
    }

    // Copies a coder library into the program directory under `name`.
    void InstallCoder(const std::string& library, const char* name)
    {
        std::filesystem::copy_file(library, Path(name), std::filesystem::copy_options::overwrite_existing);
    }
    static std::string Fake(const std::string& name) { return std::string(FAKE_CODERS_DIR) + "/" + name + ".dll"; }

    HeadlessWizard wizard{state};
};

} // namespace sonaris::test
