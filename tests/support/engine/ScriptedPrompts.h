// Prompts and editor services for import and relocation tests: every question is recorded and
// answered from a script (asynchronously, as the real dialogs are), every file dialog takes the
// next scripted file.
#pragma once

#include "engine/CtvrJEditorServices.h"
#include "engine/CtvrJUserPrompts.h"

#include <deque>
#include <vector>

namespace testsupport
{

// Records every question in shown and answers it from answers. The answer arrives through
// callAsync, so a callback runs only once the test dispatches the message loop.
class ScriptedPrompts : public CtvrJUserPrompts
{
public:
    // One question as it was asked, kept in the order of the ask calls.
    struct Shown
    {
        juce::MessageBoxIconType icon;
        juce::String title, text;
        juce::StringArray buttons;
    };

    std::vector<Shown> shown;
    // Indices are handed to the callback as they are and are not checked against the number of
    // buttons.
    std::deque<int> answers;             // button indices; none left: the first button
    juce::StringArray fileDialogTitles;
    std::deque<juce::File> files;        // none left: cancelled

    void ask (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
              const juce::StringArray& buttons, std::function<void (int)> answer) override
    {
        // The question is recorded before an answer is picked, so shown grows even when the script
        // has run out.
        shown.push_back ({ icon, title, text, buttons });
        int a = 0;
        if (! answers.empty())
        {
            a = answers.front();
            answers.pop_front();
        }
        // The callback and the index are captured by value, so the answer can outlive this call.
        // An empty callback is skipped.
        juce::MessageManager::callAsync ([answer, a] { if (answer) answer (a); });
    }

    void chooseFile (const juce::String& title, const juce::File&, const juce::String&,
                     std::function<void (const juce::File&)> chosen) override
    {
        // Only the title is recorded; the start file and the pattern are ignored.
        fileDialogTitles.add (title);
        juce::File f;
        if (! files.empty())
        {
            f = files.front();
            files.pop_front();
        }
        juce::MessageManager::callAsync ([chosen, f] { if (chosen) chosen (f); });
    }

    // Compares titles exactly; with titles A, B, A asked, count ("A") gives 2.
    int count (const juce::String& title) const
    {
        int n = 0;
        for (auto& s : shown)
            n += s.title == title ? 1 : 0;
        return n;
    }
};

// Stores the last argument of each setter in a public field and serves the cursor and parent from
// fields, so tests can set them and check them.
class FakeEditorServices : public CtvrJEditorServices
{
public:
    bool showing = true;
    double cursor = 0.0;
    // Each starts at -1, so a test can tell that a setter never ran, provided it is never passed
    // -1.
    double arrangementLength = -1.0, overlayAt = -1.0, rangeStart = -1.0, rangeSeconds = -1.0;
    int tab = -1;
    juce::Component parent;

    void setArrangementLength (double seconds) override { arrangementLength = seconds; }
    // Moving the transport is not recorded; only the cursor field drives position reads.
    void setTransportPosition (double, bool) override {}
    double getCursorPosition() override { return cursor; }
    void showImportOverlay (double seconds) override { overlayAt = seconds; }
    void updateSettingsTabsRange() override {}
    void selectViewTab (int index) override { tab = index; }
    void showPianoRollTimeRange (double start, double seconds) override { rangeStart = start; rangeSeconds = seconds; }
    // Returns the same cursor as getCursorPosition, so the two positions cannot differ.
    double getPianoRollTransportPosition() override { return cursor; }
    juce::Component* getDialogParent() override { return &parent; }
    bool isContentShowing() override { return showing; }
};

} // namespace testsupport
