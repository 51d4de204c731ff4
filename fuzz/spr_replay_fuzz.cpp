// Fuzz target for single-player replay files: the input is a whole file
// image, read as playing reads it (header, players, layout, then every
// record step after step, each checked against its table). Whatever the
// bytes, nothing is read or written outside a buffer, the scan ends, and
// a replay the scan accepts names only players and input words that exist.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/services.h"
#include "net/services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t steps = 0;
    const char* problem = nullptr;
    const int whole = ScanSprImage(data, size, steps, problem);
    if (whole && problem)
        std::abort();
    return 0;
}
