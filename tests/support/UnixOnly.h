#pragma once

// Tests of what only Unix systems have skip themselves on Windows and say
// what is missing there, so that the report of a Windows run lists them.

#include <gtest/gtest.h>

#if defined(_WIN32)
#define SKIP_ON_WINDOWS(missing) GTEST_SKIP() << "Windows has " << missing
#else
#define SKIP_ON_WINDOWS(missing) static_cast<void>(0)
#endif
