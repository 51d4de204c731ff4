// The head tracker's client library: loaded at run time, its entry points
// found by name (dlopen and dlsym).
#pragma once

namespace platform {

struct TrackerLibrary;

// Loads the library at the path; nullptr when it cannot be loaded.
TrackerLibrary* TrackerLibraryLoad(const char* path);
// The address of an exported entry point; nullptr when it has none.
void* TrackerLibraryEntry(TrackerLibrary* library, const char* name);
void TrackerLibraryRelease(TrackerLibrary* library);

} // namespace platform
