#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace sonaris {

// A rectangle on the desktop in screen pixels: its top-left corner and size.
struct ScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Where the main window's top-left corner goes when it opens. `stored` is
// the corner the settings hold (nothing on a first start), `width` and
// `height` the window's size, `screens` the usable areas of the screens with
// the primary one first.
//
// A stored corner is kept when at least half of the window lies on one
// screen and its top edge, where the title bar is, lies within that screen:
// so a window the user pushed partly aside stays where it was. Otherwise (a
// first start, a monitor that has gone, values from another machine, a
// number read as -2^31) the window is centred on the primary screen, with
// its corner on that screen when the window is larger than it.
ScreenRect PlaceWindow(std::optional<ScreenRect> stored, int32_t width, int32_t height,
                       const std::vector<ScreenRect>& screens);

} // namespace sonaris
