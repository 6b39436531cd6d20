/*
 * Renders embedded SVG pictures to images by file name, either fresh on each call or once through
 * JUCE's image cache; the drawable form wraps a freshly rendered image.
 */
#include "editor/EmbeddedPictures.h"

#include <CantorelImageData.h>

juce::Image getEmbeddedPicture (const juce::String& fileName)
{
    for (int i = 0; i < CantorelImageData::namedResourceListSize; ++i)
    {
        // The name must match an embedded file name exactly, case included, and the first match
        // decides.
        if (fileName != CantorelImageData::originalFilenames[i])
            continue;

        int size = 0;
        const char* data = CantorelImageData::getNamedResource (CantorelImageData::namedResourceList[i], size);
        auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
        if (xml == nullptr)
            return {};
        // A missing size attribute reads as 0, which leads to the invalid image returned below.
        const int width = xml->getIntAttribute ("width");
        const int height = xml->getIntAttribute ("height");
        auto drawable = juce::Drawable::createFromSVG (*xml);
        if (drawable == nullptr || width <= 0 || height <= 0)
            return {};

        // The sources draw in pixel units (viewBox = size), so no scaling is wanted here.
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        drawable->draw (g, 1.0f);
        return image;
    }
    return {};
}

juce::Image getCachedEmbeddedPicture (const juce::String& fileName)
{
    const auto hash = ("embedded:" + fileName).hashCode64();
    auto image = juce::ImageCache::getFromHashCode (hash);
    if (image.isNull())
    {
        image = getEmbeddedPicture (fileName);
        // Only valid pictures enter the cache, so an unknown name is searched for again on every
        // call.
        if (image.isValid())
            juce::ImageCache::addImageToCache (image, hash);
    }
    return image;
}

std::unique_ptr<juce::Drawable> createEmbeddedDrawable (const juce::String& fileName)
{
    return std::make_unique<juce::DrawableImage> (getEmbeddedPicture (fileName));
}
