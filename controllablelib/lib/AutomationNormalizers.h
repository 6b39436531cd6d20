// The four ways a parameter's value maps to the host's range 0 to 1.
#pragma once

#include "controllablelib/api/AutomationNormalizer.h"
#include "controllablelib/api/Parameter.h"

namespace tvrControllableLib
{

// A straight line from minimum to maximum; host values within the dead zone around 0.5 give
// the midpoint.
class LinearAutomationNormalizer : public tvrControllableAPI::AutomationNormalizer
{
public:
    explicit LinearAutomationNormalizer (float deadZone = 0.0f) : deadZone (deadZone) {}

    float toNormalized (const double& value, const double& minimum, double maximum) const override;
    double fromNormalized (float normalized, double minimum, double maximum) const override;

private:
    float deadZone;
};

// The position within the range raised to the exponent.
class PowerFunctionNormalizer : public tvrControllableAPI::AutomationNormalizer
{
public:
    explicit PowerFunctionNormalizer (double exponent) : exponent (exponent) {}

    float toNormalized (const double& value, const double& minimum, double maximum) const override;
    double fromNormalized (float normalized, double minimum, double maximum) const override;

private:
    double exponent;
};

// Spreads the parameter's choices evenly over 0 to 1.
class ChoiceAutomationNormalizer : public tvrControllableAPI::AutomationNormalizer
{
public:
    // The parameter must outlive the normalizer (its automation handle holds both).
    explicit ChoiceAutomationNormalizer (tvrControllableAPI::Parameter* parameter) : parameter (parameter) {}

    float toNormalized (const double& value, const double& minimum, double maximum) const override;
    double fromNormalized (float normalized, double minimum, double maximum) const override;

private:
    tvrControllableAPI::Parameter* parameter;
};

// The value itself; the range plays no part.
class BoolAutomationNormalizer : public tvrControllableAPI::AutomationNormalizer
{
public:
    float toNormalized (const double& value, const double& minimum, double maximum) const override;
    double fromNormalized (float normalized, double minimum, double maximum) const override;
};

} // namespace tvrControllableLib
