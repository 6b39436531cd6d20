// Whether a path names a regular file (a link to one counts). Anything else must not be opened
// for reading: a FIFO makes the open wait for a writer for ever, a device may never end.
#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>

inline bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return file != juce::File() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}
