// The main controller of a melody region: the harmony rules engine bound to one melody voice.
//
// For now only its settings operations, which the panels use: kind 0 the melody's key (pitch
// class), 1 its scale, 2 its standard pitch in Hz, 4 its original tempo in bpm. The sub-controller
// list, the melody binding and the saved element follow with the harmonization manager.
#pragma once

class CtvrJHarmonizerMainControllerBase
{
public:
    virtual ~CtvrJHarmonizerMainControllerBase() = default;

    virtual void setFloatSetting (int kind, float value) = 0;
    virtual void setIntSetting (int kind, int value) = 0;
    virtual int getIntSetting (int kind) = 0;
    virtual float getFloatSetting (int kind) = 0;
};
