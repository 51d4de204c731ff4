// The head tracker's client library through the dynamic loader.
#include <dlfcn.h>

#include "platform/tracker.h"

namespace platform {

TrackerLibrary* TrackerLibraryLoad(const char* path)
{
    return static_cast<TrackerLibrary*>(dlopen(path, RTLD_NOW | RTLD_LOCAL));
}

void* TrackerLibraryEntry(TrackerLibrary* library, const char* name)
{
    return library ? dlsym(library, name) : nullptr;
}

void TrackerLibraryRelease(TrackerLibrary* library)
{
    if (library)
        dlclose(library);
}

} // namespace platform
