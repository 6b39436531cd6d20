// One auxiliary output stem as the RTAS plug-in library records it: its stem format, the number
// of its first output channel, its name and one further value. The record keeps its own copy
// of the name, so the caller's buffer may be reused at once.
#pragma once

#include <cstdint>

class CAOSInfo
{
public:
    static constexpr std::int32_t maxNameLength = 255;
    static constexpr std::int32_t stemFormatMono = 0;
    static constexpr std::int32_t stemFormatStereo = 1;

    // A name longer than maxNameLength keeps its first maxNameLength characters; null is empty.
    CAOSInfo (std::int32_t stemFormat, std::int32_t firstChannel, const char* name, std::int32_t value);
    ~CAOSInfo();

    CAOSInfo (const CAOSInfo&) = delete;
    CAOSInfo& operator= (const CAOSInfo&) = delete;

    std::int32_t GetStemFormat() const { return stemFormat; }
    std::int32_t GetFirstChannel() const { return firstChannel; }
    const char* GetName() const { return name; }
    std::int32_t GetValue() const { return value; }
    // Derived from the stem format: 1 for mono, 2 for stereo, none for a format we do not know.
    std::int32_t GetNumChannels() const { return ChannelsOfStemFormat (stemFormat); }

    static std::int32_t ChannelsOfStemFormat (std::int32_t stemFormat);
    static std::int32_t LiveInstances();

private:
    const std::int32_t stemFormat;
    const std::int32_t firstChannel;
    char name[maxNameLength + 1];
    const std::int32_t value;
};
