// The base of every control a process hands the RTAS plug-in library. What a control offers
// beyond its names (values, texts, steps) belongs to rendering and automation, which our
// stand-in does not model.
#pragma once

#include <cstdint>
#include <string>

class CPluginControl
{
public:
    CPluginControl();
    virtual ~CPluginControl();

    CPluginControl (const CPluginControl&) = delete;
    CPluginControl& operator= (const CPluginControl&) = delete;

    // The control's names from the longest to the shortest, separated by line feeds.
    virtual std::string GetNames() const = 0;

    static std::int32_t LiveInstances();
};
