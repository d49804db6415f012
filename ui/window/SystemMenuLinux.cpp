#include "SystemMenu.h"

namespace sonaris {

// The window manager draws and owns the title bar's menu; a program cannot
// add to it.
bool AddToPlatformSystemMenu(QDialog*, QAction*, QAction*) { return false; }

} // namespace sonaris
