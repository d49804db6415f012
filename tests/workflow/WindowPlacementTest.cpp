// Where the main window opens: the stored corner where the window would be
// seen there, centred on the primary screen otherwise.

#include "workflow/WindowPlacement.h"

#include <gtest/gtest.h>

#include <limits>

using namespace sonaris;

namespace {

constexpr int32_t kWidth = 740;
constexpr int32_t kHeight = 430;
const ScreenRect kPrimary{0, 0, 1280, 800};
// A second monitor to the right of the primary one, a little lower.
const ScreenRect kRight{1280, 100, 1920, 1080};

// Only the corner of a stored place is given in the cases; the size of the result comes from the
// width and height passed to PlaceWindow.
struct PlacementCase {
    const char* what;
    std::optional<ScreenRect> stored;
    int32_t left;
    int32_t top;
};

TEST(WindowPlacement, KeepsAPlaceOnAScreenAndCentresEveryOther)
{
    // For the 740 by 430 window these come to 270 and 185, the result for each place that is
    // turned down.
    constexpr int32_t centredLeft = (1280 - kWidth) / 2;
    constexpr int32_t centredTop = (800 - kHeight) / 2;
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
    // Half the width, 370 pixels, decides sideways: a left edge at 910 leaves exactly 370 on the
    // primary screen and is kept, while 2831 leaves 369 on the second monitor and is not. The top
    // must lie within that screen's rows, so -1 and 800 both fail on the primary one. The extreme
    // positions check the arithmetic, as 2^31 - 1 plus 740 does not fit in 32 bits.
    const PlacementCase cases[] = {
        {"first start", std::nullopt, centredLeft, centredTop},
        {"the corner of the screen", ScreenRect{0, 0}, 0, 0},
        {"somewhere on the primary screen", ScreenRect{200, 100}, 200, 100},
        {"on the second monitor", ScreenRect{2000, 400}, 2000, 400},
        {"half across the primary screen's right edge", ScreenRect{1280 - kWidth / 2, 300}, 1280 - kWidth / 2, 300},
        {"less than half on the second monitor", ScreenRect{1280 + 1920 - kWidth / 2 + 1, 300}, centredLeft,
         centredTop},
        {"title bar above the screen", ScreenRect{100, -1}, centredLeft, centredTop},
        {"title bar below the bottom", ScreenRect{100, 800}, centredLeft, centredTop},
        {"above the second monitor's top", ScreenRect{2000, 50}, centredLeft, centredTop},
        {"far off every screen", ScreenRect{9000, 5000}, centredLeft, centredTop},
        {"read as -2^31", ScreenRect{lowest, lowest}, centredLeft, centredTop},
        {"the largest position", ScreenRect{std::numeric_limits<int32_t>::max(), 0}, centredLeft, centredTop},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenRect placed = PlaceWindow(c.stored, kWidth, kHeight, {kPrimary, kRight});
        EXPECT_EQ(placed.left, c.left);
        EXPECT_EQ(placed.top, c.top);
        EXPECT_EQ(placed.width, kWidth);
        EXPECT_EQ(placed.height, kHeight);
    }
}

TEST(WindowPlacement, CentresOnThePrimaryScreenWhereverItIs)
{
    // The primary screen is the one on the right, with a panel at its top.
    const ScreenRect primary{1280, 30, 1920, 1050};
    // The first screen in the list counts as the primary one, wherever it lies. The offsets of its
    // corner go into the result: 1280 + 590 = 1870 and 30 + 310 = 340.
    const ScreenRect placed = PlaceWindow(std::nullopt, kWidth, kHeight, {primary, kPrimary});
    EXPECT_EQ(placed.left, 1280 + (1920 - kWidth) / 2);
    EXPECT_EQ(placed.top, 30 + (1050 - kHeight) / 2);
}

TEST(WindowPlacement, AWindowLargerThanTheScreenKeepsItsTitleBarOnIt)
{
    const ScreenRect small{0, 0, 640, 400};
    // The stored corner is off the screen, so the window would be centred, but (640 - 740) / 2 =
    // -50 and (400 - 430) / 2 = -15 would push its corner out. The result stops at the screen's
    // own corner instead.
    const ScreenRect placed = PlaceWindow(ScreenRect{-5000, -5000}, kWidth, kHeight, {small});
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 0);
}

} // namespace
