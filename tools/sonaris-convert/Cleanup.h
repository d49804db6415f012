#pragma once

// Files and folders that an interrupted run must not leave behind: the
// temporary outputs and the working folders of the jobs under way. On
// SIGINT, SIGTERM or SIGHUP they are removed and the program ends with the
// status 128 + signal number. The jobs are not waited for: a folder is
// renamed before it is removed, so that the chain cannot add to it, and the
// removal is done twice, 20 ms apart, for what a job made meanwhile.

#include <cstdio>
#include <functional>
#include <string>

namespace sonaris::convert {

// Blocks the three signals in this thread and every thread started after it,
// and starts the thread that waits for them. Call once, before other threads.
void InstallInterruptCleanup();

// Runs `create`, which makes a file or a folder and returns its path (empty
// when it made nothing), and has what it made removed on an interrupt;
// `folder` removes it with its contents. An interrupt comes before or after
// both, never between.
std::string CreateWithCleanup(const std::function<std::string()>& create, bool folder);
// No longer to be removed on an interrupt.
void RemoveFromCleanup(const std::string& path);

// Runs before the removal on an interrupt, such as clearing a progress bar.
// It must not take long and must not wait for the jobs.
void SetInterruptNotice(void (*notice)());

// Where the line that tells of the interrupt goes (standard error unless
// set).
void SetMessageStream(std::FILE* stream);

} // namespace sonaris::convert
