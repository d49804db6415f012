// A program that carries the product version in its file, and says so.
#include "platform/ProgramVersion.h"

#include <cstdio>

int main()
{
    const auto version = sonaris::ReadProductVersion(sonaris::ProgramFilePath());
    if (!version)
        return 1;
    std::printf("%u.%u.%u.%u\n", (*version)[0], (*version)[1], (*version)[2], (*version)[3]);
    return 0;
}
