/*
 * Builds the stem records, keeps an atomic count of live records, and maps stem formats to channel
 * counts.
 */
#include "platform/rtas/CAOSInfo.h"

#include "platform/rtas/RtasStandIn.h"

#include <atomic>
#include <cstring>

namespace
{
std::atomic<std::int32_t> live { 0 };
}

CAOSInfo::CAOSInfo (std::int32_t format, std::int32_t first, const char* text, std::int32_t extra)
    : stemFormat (format), firstChannel (first), value (extra)
{
    // Counts at most maxNameLength characters, so the name buffer always has room for the
    // terminator; a 300-character text keeps 255.
    std::size_t length = 0;
    if (text != nullptr)
        while (length < (std::size_t) maxNameLength && text[length] != 0)
            ++length;
    if (length > 0)
        std::memcpy (name, text, length);
    name[length] = 0;
    ++live;
    RtasStandIn::record ("CAOSInfo(" + std::to_string (format) + ", " + std::to_string (first) + ", " + name + ", "
                         + std::to_string (extra) + ")");
}

CAOSInfo::~CAOSInfo()
{
    --live;
}

std::int32_t CAOSInfo::ChannelsOfStemFormat (std::int32_t format)
{
    switch (format)
    {
        case stemFormatMono: return 1;
        case stemFormatStereo: return 2;
        // An unknown format counts no channels, so it adds nothing to a process's stem channel
        // total.
        default: return 0;
    }
}

std::int32_t CAOSInfo::LiveInstances()
{
    return live.load();
}
