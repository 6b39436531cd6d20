// A main controller for the panels' tests: keeps the standard pitch (kind 2) and the original
// tempo (kind 4) in fields and records every write. It takes what it is given, unless told to
// refuse pitches that are not above 0, as the engine's melody voice does.
#pragma once

#include "engine/CtvrJHarmonizerMainControllerBase.h"

#include <utility>
#include <vector>

namespace testsupport
{

class RecordingMainController : public CtvrJHarmonizerMainControllerBase
{
public:
    void setFloatSetting (int kind, float value) override
    {
        floatWrites.push_back ({ kind, value });
        if (kind == 2 && (value > 0.0f || ! refuseBadPitch))
            standardPitch = value;
        else if (kind == 4)
            tempo = value;
    }
    float getFloatSetting (int kind) override { return kind == 2 ? standardPitch : kind == 4 ? tempo : 0.0f; }
    void setIntSetting (int kind, int value) override { intWrites.push_back ({ kind, value }); }
    int getIntSetting (int) override { return 0; }
    void updateMelody (int, int) override {}
    void pushChordsToEngine() override {}
    void refreshHarmonization() override {}
    void resetOutputScaleToInput() override {}

    float standardPitch = 440.0f;
    float tempo = 120.0f;
    bool refuseBadPitch = false;
    std::vector<std::pair<int, float>> floatWrites;
    std::vector<std::pair<int, int>> intWrites;
};

} // namespace testsupport
