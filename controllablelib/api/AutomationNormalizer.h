// Maps a parameter's value between its minimum and maximum to the host's range 0 to 1 and back.
#pragma once

namespace tvrControllableAPI
{

class AutomationNormalizer
{
public:
    virtual ~AutomationNormalizer() = default;

    virtual float toNormalized (const double& value, const double& minimum, double maximum) const = 0;
    virtual double fromNormalized (float normalized, double minimum, double maximum) const = 0;
};

} // namespace tvrControllableAPI
