/*
 * A three-octave keyboard of 36 key components. Each key's MIDI note is the keyboard's lowestNote
 * plus its index, and each key asks the snapshot manager which snapshot holds that note. Dropping
 * a drag onto a key reads the drag description as a snapshot index and records an
 * AssignSnapshotAction. Clicking a mapped key records a SelectSnapshotAction. Both go through the
 * undo manager as their own transaction. The keyboard repaints whenever the manager reports a
 * change. The octave buttons move lowestNote in steps of 12, which relabels every key at once.
 */
#include "editor/snapshots/CtvrJCantorelSnapshotsKeyboard.h"

#include "editor/EmbeddedPictures.h"
#include "editor/LookHelpers.h"
#include "editor/snapshots/AssignSnapshotAction.h"
#include "editor/snapshots/SelectSnapshotAction.h"
#include "resources/CtvrJContextInfo.h"
#include "resources/VoiceColours.h"

namespace
{
const juce::Colour labelColour = getLookColourDarkRgb();
const juce::Colour mappedBlackKey ((juce::uint8) 70, (juce::uint8) 58, (juce::uint8) 0);
const juce::Colour plainBlackKey ((juce::uint8) 56, (juce::uint8) 56, (juce::uint8) 56);
const juce::Colour whiteKeyOutline ((juce::uint8) 181, (juce::uint8) 181, (juce::uint8) 181);

juce::Font keyFont()
{
    return juce::Font (arialTypefaceName, 11.5f, juce::Font::plain);
}
} // namespace

//==============================================================================
CtvrJCantorelSnapshotsKeyboard::KeyComponent::KeyComponent (CtvrJCantorelSnapshotsKeyboard& k, int index)
    : keyboard (k), keyIndex (index)
{
}

// lowestNote starts at 60 and only moves by 12, so index 0 is always a C. Indices 1, 3, 6, 8 and
// 10 in each octave are the sharps; index 13 gives 1, so it is black.
bool CtvrJCantorelSnapshotsKeyboard::KeyComponent::isBlack (int index) noexcept
{
    switch (index % 12)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

int CtvrJCantorelSnapshotsKeyboard::KeyComponent::getMidiNote() const noexcept
{
    // With lowestNote 60, key 14 plays note 74.
    return keyboard.lowestNote + keyIndex;
}

CtvrJSnapshotManager::MidiSnapshot* CtvrJCantorelSnapshotsKeyboard::KeyComponent::mappedSnapshot() const
{
    auto* manager = keyboard.snapshotManager;
    // With no manager, no key is mapped.
    return manager != nullptr ? manager->getSnapshotForNote (getMidiNote()) : nullptr;
}

void CtvrJCantorelSnapshotsKeyboard::KeyComponent::hideHelp()
{
    if (auto* info = CtvrJContextInfo::findInfoComponent (this))
        info->hideInfo (this);
}

void CtvrJCantorelSnapshotsKeyboard::KeyComponent::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // Reaches above the key so that only the lower corners are rounded.
    const juce::Rectangle<float> area (0.0f, -5.0f, w, h + 3.0f);
    auto* snapshot = mappedSnapshot();
    const bool black = isBlackKey();

    if (black)
    {
        auto colour = snapshot != nullptr ? mappedBlackKey : plainBlackKey;
        if (dragOver)
            colour = colour.brighter (0.4f);
        // The black key fades from near-black at y 3 to its colour at y 15. Mapped keys use a
        // brownish tone, and a drag over the key brightens it.
        g.setGradientFill (juce::ColourGradient (juce::Colour ((juce::uint8) 12, (juce::uint8) 12, (juce::uint8) 12),
                                                 0.0f, 3.0f, colour, 0.0f, 15.0f, false));
        g.fillRoundedRectangle (area, 6.0f);
    }
    else
    {
        // A half-transparent grey copy, 2 px taller, drawn first so it shows below the key as a
        // shadow.
        g.setColour (juce::Colour ((juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 128).withAlpha (0.5f));
        g.fillRoundedRectangle (area.withHeight (area.getHeight() + 2.0f), 4.0f);

        // Mapped white keys take the first voice colour; a drag over the key darkens it.
        auto colour = snapshot != nullptr ? voiceColourOf (0) : juce::Colours::white;
        if (dragOver)
            colour = colour.darker (0.4f);
        g.setColour (colour);
        g.fillRoundedRectangle (area, 4.0f);

        // A 4 px shadow at the top of the white key, where it meets the keyboard's dark
        // background.
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.5f), 0.0f, 0.0f,
                                                 juce::Colours::transparentBlack, 0.0f, 4.0f, false));
        g.fillRect (0.0f, 0.0f, w, 4.0f);

        // Only the first and last keys are at the keyboard's ends, so only they get dark lines on
        // their outer side. Both are white: index 35 is a B.
        if (keyIndex == 0)
        {
            g.setColour (juce::Colours::black.withAlpha (0.4f));
            g.drawLine (0.5f, 0.2f, 0.5f, h - 3.0f);
            g.setColour (juce::Colours::black.withAlpha (0.2f));
            g.drawLine (1.5f, 1.5f, 1.5f, h - 3.0f);
        }
        else if (keyIndex == numKeys - 1)
        {
            g.setColour (juce::Colours::black.withAlpha (0.2f));
            g.drawLine (w - 1.5f, 1.5f, w - 1.5f, h - 3.0f);
            g.setColour (juce::Colours::black.withAlpha (0.4f));
            g.drawLine (w - 0.5f, 0.2f, w - 0.5f, h - 3.0f);
        }
    }

    if (snapshot != nullptr)
    {
        g.setColour (black ? juce::Colours::white : juce::Colours::black);
        g.setFont (keyFont());
        // The snapshot's index is written in a 10 px strip 15 px above the key's bottom, shrinking
        // to 0.7 of the font size if needed.
        g.drawFittedText (juce::String (snapshot->getIndex()), 0, getHeight() - 15, getWidth(), 10,
                          juce::Justification::centred, 1, 0.7f);
    }

    g.setColour (black ? juce::Colours::black : whiteKeyOutline);
    g.drawRoundedRectangle (area, black ? 6.0f : 4.0f, 1.0f);
}

void CtvrJCantorelSnapshotsKeyboard::KeyComponent::mouseEnter (const juce::MouseEvent&)
{
    // Only mapped keys show a hint, but mouseExit hides it for any key.
    if (auto* snapshot = mappedSnapshot())
        CtvrJContextInfo::showInfo (this, "Click to load '" + snapshot->getName() + "' in the editor.", 0);
}

void CtvrJCantorelSnapshotsKeyboard::KeyComponent::mouseExit (const juce::MouseEvent&)
{
    hideHelp();
}

void CtvrJCantorelSnapshotsKeyboard::KeyComponent::mouseUp (const juce::MouseEvent&)
{
    auto* snapshot = mappedSnapshot();
    auto* undo = keyboard.undoManager;
    // A click on an unmapped key, or with no undo manager, does nothing.
    if (snapshot == nullptr || undo == nullptr)
        return;

    undo->beginNewTransaction ("select snapshot");
    undo->perform (new SelectSnapshotAction (keyboard.snapshotManager, snapshot->getIndex()));
}

void CtvrJCantorelSnapshotsKeyboard::KeyComponent::itemDragEnter (const SourceDetails& details)
{
    // Every drag source is accepted, so the description may not name a snapshot. The name then
    // stays empty but the hint is still shown.
    juce::String name;
    if (auto* manager = keyboard.snapshotManager)
        if (auto* snapshot = manager->getSnapshot ((int) details.description))
            name = snapshot->getName();

    CtvrJContextInfo::showInfo (this, "Assign '" + name + "' to midi note " + getNoteName (getMidiNote()), 0);
    // Read by paint to brighten or darken the key while a drag hovers over it.
    dragOver = true;
    repaint();
}

void CtvrJCantorelSnapshotsKeyboard::KeyComponent::itemDragExit (const SourceDetails&)
{
    hideHelp();
    dragOver = false;
    repaint();
}

void CtvrJCantorelSnapshotsKeyboard::KeyComponent::itemDropped (const SourceDetails& details)
{
    hideHelp();
    dragOver = false;

    // Without an undo manager the drop only clears the highlight; no note is assigned.
    if (auto* undo = keyboard.undoManager)
    {
        undo->beginNewTransaction ("assign midi note");
        // The drag description is cast to the snapshot's index, the same way itemDragEnter reads
        // it.
        undo->perform (new AssignSnapshotAction (keyboard.snapshotManager, (int) details.description, getMidiNote()));
    }
    repaint();
}

//==============================================================================
CtvrJCantorelSnapshotsKeyboard::CtvrJCantorelSnapshotsKeyboard (CtvrJSnapshotManager* sm, juce::UndoManager* um)
    : snapshotManager (sm), undoManager (um)
{
    // Registered here and removed in the destructor, so the manager never calls a destroyed
    // keyboard.
    if (snapshotManager != nullptr)
        snapshotManager->addListener (this);

    for (int i = 0; i < numKeys; ++i)
    {
        // The keys are owned by the OwnedArray and added as children in index order. At this point
        // the white and black keys are still interleaved in z-order.
        auto* key = keys.add (new KeyComponent (*this, i));
        addAndMakeVisible (key);
    }
    // Black keys lie over the white ones they overlap.
    for (auto* key : keys)
        if (key->isBlackKey())
            key->toFront (false);

    octaveLabel.setJustificationType (juce::Justification::centredRight);
    octaveLabel.setColour (juce::Label::textColourId, labelColour);
    octaveLabel.setFont (getArialFont (11));
    addAndMakeVisible (octaveLabel);
    updateLabel();

    // Both buttons get the same setup, a black overlay when hovered, with only the picture
    // differing.
    for (auto* button : { &octaveDown, &octaveUp })
    {
        const auto picture = getEmbeddedPicture (button == &octaveUp ? "octave-up.svg" : "octave-down.svg");
        button->setImages (false, true, true,
                           picture, 1.0f, juce::Colours::transparentBlack,
                           picture, 1.0f, juce::Colours::black,
                           picture, 1.0f, juce::Colours::transparentBlack);
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

CtvrJCantorelSnapshotsKeyboard::~CtvrJCantorelSnapshotsKeyboard()
{
    if (snapshotManager != nullptr)
        snapshotManager->removeListener (this);
}

juce::String CtvrJCantorelSnapshotsKeyboard::getNoteName (int midiNote)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Adding 12 before the second modulo keeps the name index between 0 and 11 for negative notes.
    // The octave counts from note 24, so 60 gives (60 - 24) / 12 = 3, which is "C3".
    return juce::String (names[((midiNote % 12) + 12) % 12]) + juce::String ((midiNote - 24) / 12);
}

void CtvrJCantorelSnapshotsKeyboard::updateLabel()
{
    octaveLabel.setText ("Octave: " + getNoteName (lowestNote), juce::dontSendNotification);
}

void CtvrJCantorelSnapshotsKeyboard::buttonClicked (juce::Button* button)
{
    // lowestNote stays between 24 and 96, moving only in steps of 12 from 60. A click at either
    // limit changes nothing but still refreshes the label.
    if (button == &octaveDown && lowestNote > 24)
        lowestNote -= 12;
    else if (button == &octaveUp && lowestNote < 96)
        lowestNote += 12;

    updateLabel();
    // Repainting the keyboard redraws its keys too, so each shows the snapshot mapped to its new
    // note.
    repaint();
}

void CtvrJCantorelSnapshotsKeyboard::paint (juce::Graphics& g)
{
    // A dark gradient from black at y 34 to grey at y 60 behind the keys, which start at keyTop
    // 68.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black, 0.0f, 34.0f,
                                             juce::Colour ((juce::uint8) 56, (juce::uint8) 56, (juce::uint8) 56),
                                             0.0f, 60.0f, false));
    g.fillRoundedRectangle (keyboardArea.toFloat(), 5.0f);
}

void CtvrJCantorelSnapshotsKeyboard::resized()
{
    keyboardArea = { 0, 8, getWidth(), 120 };

    // The 36 keys hold 21 white keys (three octaves of 7), so the white row is 336 px wide and
    // centred.
    const int left = (getWidth() - 21 * whiteKeyWidth) / 2;
    int white = 0;
    for (auto* key : keys)
    {
        // white counts only the white keys already placed, so for a black key whiteX is the left
        // edge of the white key after it. For C#, whiteX is left + 16, and the key spans left + 10
        // to left + 23, straddling the boundary between C and D.
        const int whiteX = left + white * whiteKeyWidth;
        if (key->isBlackKey())
            key->setBounds (whiteX - 6, keyTop, blackKeyWidth, blackKeyHeight);
        else
        {
            key->setBounds (whiteX, keyTop, whiteKeyWidth, whiteKeyHeight);
            ++white;
        }
    }

    // The buttons sit at the right below the keys, with the label right-aligned 4 px to the left
    // of the down button.
    octaveUp.setBounds (getWidth() - 22, 132, 21, 19);
    octaveDown.setBounds (octaveUp.getX() - 27, 132, 21, 19);
    octaveLabel.setBounds (octaveDown.getX() - 4 - 128, 132, 128, 19);
}
