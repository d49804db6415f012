/*
 * Tries a target's coder library by loading it, looking up its entry and making one information
 * call, then unloads it and reports the first step that failed.
 */
#include "CoderCheck.h"

#include "coders/CoderRecord.h"
#include "workflow/TargetFacts.h"

#include <dlfcn.h>

namespace sonaris::convert {

bool CoderAvailable(TargetType target, const std::string& coderDir, std::string& error)
{
    const CoderRoute* route = FactsOf(target).coder;
    if (!route)
        return true;
    const CoderRoute& coder = *route;
    const std::string path = coderDir + coder.library;
    // Loaded the way the output generation loads it, and let go again.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // Read at once, since dlerror tells of the latest failure only; the path stands in when it
        // has no text.
        const char* why = dlerror();
        error = std::string("Unable to load ") + coder.name + " Coder DLL (" + (why ? why : path) + ")";
        return false;
    }
    const auto entry = reinterpret_cast<CoderEntry>(dlsym(library, coder.entry));
    CoderRecord information{};
    // A missing entry counts as 0 here, so that it gets its own message below and not that of a
    // failed call.
    const int32_t result = entry ? entry(CODER_COMMAND_INFORMATION, &information) : 0;
    // Closed before the results are judged, so that each way out leaves the library released. The
    // entry must not be called after this.
    dlclose(library);
    if (!entry) {
        error = std::string("Unable to get ") + coder.name + " Coder function (" + path + " has no entry " +
                coder.entry + ")";
        return false;
    }
    if (result != 0) {
        error = std::string("Unable to get ") + coder.name + " Coder info (" + std::to_string(result) +
                "): the coder in " + path + " cannot start";
        return false;
    }
    return true;
}

} // namespace sonaris::convert
