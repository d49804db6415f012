#pragma once

// The entry of each coder library, under the name the program looks up in it
// (CoderEntry in CoderRecord.h is its type). Each library defines its own.

#include "CoderRecord.h"

extern "C" {
CODER_EXPORT int32_t CODER_CALL Coder_1(int32_t command, CoderRecord* record);
CODER_EXPORT int32_t CODER_CALL Coder_2(int32_t command, CoderRecord* record);
}
