// Navigation codes on the buttons and in the log, and the step header's titles.

#include "WorkflowFixture.h"

#include <gtest/gtest.h>

using namespace sonaris;
using namespace sonaris::test;

namespace {

// No page is opened here, so the buttons, the title and the log show the effect of SetNavigation
// and ShowStep alone.
class Navigation : public WorkflowTest {
protected:
    HeadlessWizard window{state};
    Wizard& wizard = window.wizard();
};

struct NavigationCase {
    uint32_t code;
    const char* line;
    bool backEnabled;
    bool forwardIsReady;
    bool forwardEnabled;
};

TEST_F(Navigation, EveryCodeSetsButtonsAndLogsItsLine)
{
    // Three bit rules explain the rows. Bit value 1 disables Back, 16 or 32 turns the forward
    // button into Ready, and 4 or 16 disables it. So 18 = 16 + 2 gives a disabled Ready with Back
    // enabled, and 0 disables nothing.
    const NavigationCase cases[] = {
        {5, "Dialog: Next 0, Back 0", false, false, false},
        {6, "Dialog: Next 0, Back 1", true, false, false},
        {9, "Dialog: Next 1, Back 0", false, false, true},
        {10, "Dialog: Next 1, Back 1", true, false, true},
        {17, "Dialog: Ready 0, Back 0", false, true, false},
        {18, "Dialog: Ready 0, Back 1", true, true, false},
        {33, "Dialog: Ready 1, Back 0", false, true, true},
        {34, "Dialog: Ready 1, Back 1", true, true, true},
        // Any other code follows the same bit rules and is logged as illegal.
        {0, "Dialog: #Illegal navigation 0000", true, false, true},
        {3, "Dialog: #Illegal navigation 0003", false, false, true},
        {0x30, "Dialog: #Illegal navigation 0030", true, true, false},
        {0xBEEF, "Dialog: #Illegal navigation BEEF", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const size_t before = LogSize();
        wizard.SetNavigation(c.code);
        EXPECT_EQ(LogFrom(before), std::vector<std::string>{c.line});
        EXPECT_EQ(window.buttons.backEnabled, c.backEnabled);
        EXPECT_EQ(window.buttons.forwardIsReady, c.forwardIsReady);
        EXPECT_EQ(window.buttons.forwardEnabled, c.forwardEnabled);
        // The code is kept as it was passed, even when it is logged as illegal.
        EXPECT_EQ(wizard.navigationCode(), c.code);
    }
}

struct TitleCase {
    uint32_t step;
    int32_t sourceCount;
    int32_t secondPass;
    int title;
};

TEST_F(Navigation, StepHeaderShowsTheTitleOfStepAndPass)
{
    // Steps 1, 2 and 5 have one title each. Step 3 tells one source (10067) from the first and
    // second pass of two sources (10071, 10072), and step 4 tells one source (10073) from two
    // (10068).
    const TitleCase cases[] = {
        {1, 0, 0, 10065}, {2, 1, 0, 10066}, {2, 2, 1, 10066}, {3, 1, 0, 10067}, {3, 2, 0, 10071},
        {3, 2, 1, 10072}, {4, 2, 1, 10068}, {4, 1, 0, 10073}, {5, 1, 0, 10069}, {5, 2, 1, 10069},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " sources " << c.sourceCount << " pass "
                                        << c.secondPass);
        state.step = static_cast<Step>(c.step);
        state.sourceCount = c.sourceCount;
        state.secondPass = c.secondPass != 0;
        const size_t before = LogSize();
        wizard.ShowStep();
        EXPECT_EQ(window.stepTitle, c.title);
        EXPECT_EQ(LogFrom(before), std::vector<std::string>{"StepInfo: Step " + std::to_string(c.step) + " requested"});
    }
}

TEST_F(Navigation, StepHeaderKeepsItsTitleOnceReadyWasPressed)
{
    state.step = Step::Output;
    // Step 5 has to be shown first to put a title in place. The later step is logged as 6 but
    // brings no title of its own, so 10069 must remain.
    wizard.ShowStep();
    state.step = Step::Written;
    const size_t before = LogSize();
    wizard.ShowStep();
    EXPECT_EQ(window.stepTitle, 10069);
    EXPECT_EQ(LogFrom(before), std::vector<std::string>{"StepInfo: Step 6 requested"});
}

} // namespace
