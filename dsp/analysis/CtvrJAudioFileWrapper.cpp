/*
 * Presents a JUCE `AudioFormatReader` that the caller opened through the `CtvrAudioFile`
 * interface, for reading only. `setReader` binds the reader and fixes the length at the frames it
 * really holds. Reads start at a free position counted from frame 0, with no range limit. `buffer`
 * owns no samples: each read points it at the caller's arrays.
 */
#include "dsp/analysis/CtvrJAudioFileWrapper.h"

#include "dsp/analysis/SoundFileLayer.h"

#include <algorithm>

CtvrJAudioFileWrapper::~CtvrJAudioFileWrapper()
{
    CtvrJAudioFileWrapper::close();
}

int CtvrJAudioFileWrapper::setReader (juce::AudioFormatReader* newReader)
{
    // A channel count the reader cannot have read right must not size anything.
    if (newReader == nullptr || ! tvrsnd::hasSupportedChannelCount (*newReader) || ! tvrsnd::hasReadableFrameSize (*newReader))
        return 1;
    reader = newReader;
    writing = false;
    rangeLimited = false;
    position = 0;
    // Clamped into [0, INT_MAX] because `getLength` returns an int.
    heldLength = std::clamp<juce::int64> (tvrsnd::framesHeld (*reader), 0, std::numeric_limits<int>::max());
    // Zero frames here, since each read re-points the buffer at the caller's arrays.
    buffer.setSize (static_cast<int> (reader->numChannels), 0);
    return 0;
}

int CtvrJAudioFileWrapper::close()
{
    if (reader != nullptr)
    {
        // The reader is not deleted, because the caller owns it.
        reader = nullptr;
        buffer.setSize (0, 0);
    }
    numChannels = 0;
    sampleRate = 0.0f;
    position = 0;
    return 0;
}

std::int64_t CtvrJAudioFileWrapper::seek (int frame)
{
    // The frame is stored without bounds checks; a read past the end then counts nothing.
    position = frame;
    return position;
}

int CtvrJAudioFileWrapper::getPosition()
{
    return reader != nullptr ? static_cast<int> (position) : -1;
}

int CtvrJAudioFileWrapper::getLength()
{
    return reader != nullptr ? static_cast<int> (heldLength) : 0;
}

int CtvrJAudioFileWrapper::readBlock (float* const* arrays, int n)
{
    if (arrays == nullptr)
        return -1;
    if (reader == nullptr || n < 1)
        return 0;
    buffer.setDataToReferTo (const_cast<float**> (arrays), static_cast<int> (reader->numChannels), n);
    reader->read (&buffer, 0, n, position, true, true);
    position += n;
    // A read that starts past the end delivers nothing, not a negative count.
    const std::int64_t beyond = std::max<std::int64_t> (0, position - heldLength);
    return static_cast<int> (std::clamp<std::int64_t> (n - beyond, 0, n));
}

int CtvrJAudioFileWrapper::write (const float* const*, int)
{
    return -1;
}

int CtvrJAudioFileWrapper::getNumChannels()
{
    return reader != nullptr ? static_cast<int> (reader->numChannels) : 0;
}

float CtvrJAudioFileWrapper::getSampleRate()
{
    return reader != nullptr ? static_cast<float> (reader->sampleRate) : 0.0f;
}

std::string CtvrJAudioFileWrapper::getPath()
{
    if (reader == nullptr)
        return {};
    // A path exists only when the reader's input is a `FileInputStream`.
    if (auto* stream = dynamic_cast<juce::FileInputStream*> (reader->input))
        return stream->getFile().getFullPathName().toStdString();
    return {};
}

bool CtvrJAudioFileWrapper::isOpen()
{
    return reader != nullptr;
}
