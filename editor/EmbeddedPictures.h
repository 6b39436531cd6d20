// The editor's pictures: SVG sources under resources/images, embedded as binary data and
// rendered once per request at the size the SVG declares.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The picture of that file name ("undo-over.svg") as an ARGB image of its own size; an
// invalid image when there is no such picture or it cannot be read.
juce::Image getEmbeddedPicture (const juce::String& fileName);

// The same picture rendered once and then handed out through JUCE's image cache (shared while
// anything holds it).
juce::Image getCachedEmbeddedPicture (const juce::String& fileName);

// The same picture as a drawable of its natural size at the origin (empty when missing).
std::unique_ptr<juce::Drawable> createEmbeddedDrawable (const juce::String& fileName);
