#pragma once

// While it lives, the operations run the plain kernels instead of the vector
// ones, so that a test can convert the same recording with both.

#include "wave/Kernels.h"

namespace sonaris::test {

class PlainKernelsInUse {
public:
    PlainKernelsInUse() : before_(ActiveKernels()) { UseKernels(PlainKernels()); }
    ~PlainKernelsInUse() { UseKernels(before_); }
    PlainKernelsInUse(const PlainKernelsInUse&) = delete;
    PlainKernelsInUse& operator=(const PlainKernelsInUse&) = delete;

    // Whether there are other kernels to compare the plain ones with.
    static bool Differ() { return VectorKernels() != nullptr; }

private:
    const SampleKernels& before_;
};

} // namespace sonaris::test
