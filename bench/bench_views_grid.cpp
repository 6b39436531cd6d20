// Cost of drawing the timeline grid into a 200 pixel wide strip, at the start and at the end of
// a short and of an hour-long canvas: the grid walks only the steps inside the strip, so all
// four should cost the same.
#include "views/arrangement/CtvrJMainDisplay.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
void drawGridStrip (benchmark::State& state)
{
    const auto seconds = (float) state.range (0);
    const bool atEnd = state.range (1) != 0;
    const bool numbers = state.range (2) != 0;

    CtvrJMainDisplay display (nullptr, nullptr);
    display.setLength (seconds);
    display.setTimeDisplayVisible (! numbers);

    juce::Image strip (juce::Image::ARGB, 200, 400, true);
    const int clipX = atEnd ? display.getWidth() - 200 : 0;

    for (auto _ : state)
    {
        juce::Graphics g (strip);
        g.setOrigin (-clipX, 0);
        display.drawGrid (g, false, 0.0f, 0.0f);
        benchmark::ClobberMemory();
    }
    state.SetLabel (juce::String (display.getWidth()).toStdString() + " px canvas");
}
} // namespace

// canvas seconds, strip at the end, bar numbers written by the canvas
BENCHMARK (drawGridStrip)->Args ({ 20, 0, 0 })->Args ({ 20, 1, 0 })->Args ({ 3600, 0, 0 })->Args ({ 3600, 1, 0 })
    ->Args ({ 20, 1, 1 })->Args ({ 3600, 0, 1 })->Args ({ 3600, 1, 1 });

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceForComponents;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
