// The colour file "data\colours\<code>_<name>.col": one car colour
// configuration.
#include <cstring>

#include "vehicle/colour_config.h"

int SaveColourConfig(const ColourConfig& config, const char* path)
{
    DataFile writer;
    CreateDataFile(writer, nullptr, path ? path : "", ColourFileMagic, ColourFileVersion);
    if (!writer.IsOpen())
        return 0;
    WriteColourConfig(config, writer);
    // What the close returns becomes the result of the whole save.
    return CloseDataFile(writer);
}

int LoadColourConfig(ColourConfig& config, const char* path)
{
    DataFile reader;
    int version = 0;
    LoadDataFile(reader, nullptr, path ? path : "", ColourFileMagic, version, ColourFileVersion, false);
    if (!reader.IsOpen())
        return 0;
    // Filled apart from config, so a file that is too short leaves the caller's configuration as
    // it was.
    ColourConfig read;
    ReadColourConfig(read, reader);
    const bool overran = reader.Overran();
    CloseDataFile(reader);
    if (overran) {
        LogPrintf("LoadColourConfig : File is too short : %s", path);
        return 0;
    }
    // A '.' ends the name.
    if (char* dot = static_cast<char*>(std::memchr(read.name, '.', sizeof read.name)))
        std::memset(dot, 0, sizeof read.name - size_t(dot - read.name));
    // With a '.' at index 3, the 13 bytes from it on are now zero; ColourConfigsDiffer compares
    // all 48 bytes, so leftovers there would count as a difference.
    config = read;
    return 1;
}
