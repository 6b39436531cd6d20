// The root of every process the RTAS plug-in library builds: the process type it was built for,
// its numbers of main input and main output channels (from the type's stem formats) and its
// controls, numbered from 1 in the order they were added.
#pragma once

#include "platform/rtas/CPluginControl.h"
#include "platform/rtas/CProcessType.h"

#include <cstdint>
#include <memory>
#include <vector>

class CProcess
{
public:
    // The stand-in builds a stereo type, of the kind and name its knobs say.
    CProcess();
    virtual ~CProcess();

    CProcess (const CProcess&) = delete;
    CProcess& operator= (const CProcess&) = delete;

    CProcessType* GetProcessType() const;
    std::int16_t GetNumMainInputChannels() const;
    std::int16_t GetNumMainOutputChannels() const;

    // Takes ownership of the control, appends it and returns its number. No control (or the
    // stand-in's refused add) raises RtasLibraryError; the control then stays the caller's.
    std::int32_t AddControl (CPluginControl* control);

    std::int32_t GetNumControls() const { return (std::int32_t) controls.size(); }
    // Numbered from 1; null for a number that is no control.
    CPluginControl* GetControl (std::int32_t number) const;

private:
    std::unique_ptr<CProcessType> processType;
    std::int16_t numMainInputs = 0;
    std::int16_t numMainOutputs = 0;
    std::vector<std::unique_ptr<CPluginControl>> controls;
    std::int32_t controlAdds = 0;
};
