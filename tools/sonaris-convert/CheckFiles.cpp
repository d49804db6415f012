/*
 * Checks the given files one by one against a single set of rules and turns the verdicts into an
 * exit status.
 */
#include "CheckFiles.h"

#include "tools/CheckWords.h"

namespace sonaris::convert {

int CheckFiles(const Options& options, std::FILE* out)
{
    CheckRules rules;
    // Without a given target the rules keep their own default.
    if (options.targetGiven)
        rules.target = options.settings.target;
    rules.nameLength = options.nameLength;
    bool passed = true;
    for (const std::string& file : options.sources) {
        const OutputCheck check = CheckAnnouncement(file, rules);
        // One failure sticks, but the loop goes on, so later files still get their checklist.
        passed = passed && check.passed();
        std::fputs(DescribeCheck(file, check).c_str(), out);
    }
    return passed ? 0 : 1;
}

} // namespace sonaris::convert
