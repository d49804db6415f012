/*
 * Keeps the stored corner when the window at its current size shows well enough on one screen, and
 * otherwise centres it on the first screen. The size in the stored rectangle is not used.
 */
#include "WindowPlacement.h"

#include <algorithm>

namespace sonaris {

namespace {

// The overlap of two ranges, in 64 bits: a corner near -2^31 plus a width
// does not fit in 32.
int64_t Overlap(int64_t begin1, int64_t length1, int64_t begin2, int64_t length2)
{
    // Ranges that do not meet give a negative difference, which becomes 0.
    return std::max<int64_t>(0, std::min(begin1 + length1, begin2 + length2) - std::max(begin1, begin2));
}

bool MostlyOn(const ScreenRect& window, const ScreenRect& screen)
{
    const int64_t area = static_cast<int64_t>(window.width) * window.height;
    const int64_t shown = Overlap(window.left, window.width, screen.left, screen.width) *
                          Overlap(window.top, window.height, screen.top, screen.height);
    const bool topEdgeOn = window.top >= screen.top && int64_t{window.top} < int64_t{screen.top} + screen.height;
    // Doubling the shown area avoids rounding a half: a 100 by 100 window with 50 columns on the
    // screen gives 10000 >= 10000 and is kept.
    return topEdgeOn && 2 * shown >= area;
}

} // namespace

ScreenRect PlaceWindow(std::optional<ScreenRect> stored, int32_t width, int32_t height,
                       const std::vector<ScreenRect>& screens)
{
    if (stored) {
        const ScreenRect window{stored->left, stored->top, width, height};
        if (std::any_of(screens.begin(), screens.end(), [&](const ScreenRect& s) { return MostlyOn(window, s); }))
            return window;
    }
    if (screens.empty())
        return {stored ? stored->left : 0, stored ? stored->top : 0, width, height};
    const ScreenRect& primary = screens.front();
    // A window wider than the screen gets offset 0, not a negative one.
    const int64_t left = primary.left + std::max<int64_t>(0, (int64_t{primary.width} - width) / 2);
    const int64_t top = primary.top + std::max<int64_t>(0, (int64_t{primary.height} - height) / 2);
    return {static_cast<int32_t>(left), static_cast<int32_t>(top), width, height};
}

} // namespace sonaris
