#include "engine/CtvrJCantorelDetailSettings.h"

#include "controllablelib/lib/ParameterTypes.h"
#include "controllablelib/lib/UnitAppendingConverter.h"

namespace
{
struct Row
{
    const char* name;
    double defaultValue, minimum, maximum;
    const char* unit;
    int decimals;
    bool plusSign;
    double displayFactor;
};

std::unique_ptr<tvrControllableHandle::FloatParamDefHandle> makeParameter (tvrControllableLib::BasicControllable& owner, const Row& row)
{
    auto parameter = tvrControllableLib::parameterTypeSingletons().floatType->createParameter (row.name);
    auto handle = std::make_unique<tvrControllableHandle::FloatParamDefHandle> (parameter.get());
    handle->setConverter (new tvrControllableLib::UnitAppendingConverter (row.unit, row.decimals, row.plusSign, row.displayFactor));
    // Default first: it also sets the current value, so a new object holds its defaults.
    handle->getDefault().set (row.defaultValue);
    handle->getMinimum().set (row.minimum);
    handle->getMaximum().set (row.maximum);
    handle->registerWith (owner, false);
    return handle;
}
} // namespace

CtvrJCantorelDetailSettings::CtvrJCantorelDetailSettings()
{
    tune = makeParameter (*this, { "tune", 0.0, 0.0, 1.0, "%", 0, false, 100.0 });
    drift = makeParameter (*this, { "drift", 1.0, 0.0, 2.0, "%", 0, false, 100.0 });
    timing = makeParameter (*this, { "timing", 0.0, -1.0, 1.0, "", 2, true, 1.0 });
    shape = makeParameter (*this, { "shape", 0.0, -6.0, 6.0, "st", 1, true, 1.0 });
}

CtvrJCantorelDetailSettings::~CtvrJCantorelDetailSettings() = default;

tvrControllableAPI::ParameterDef::Ptr CtvrJCantorelDetailSettings::getTuneParameter() const { return tune->getDefinition(); }
tvrControllableAPI::ParameterDef::Ptr CtvrJCantorelDetailSettings::getDriftParameter() const { return drift->getDefinition(); }
tvrControllableAPI::ParameterDef::Ptr CtvrJCantorelDetailSettings::getTimingParameter() const { return timing->getDefinition(); }
tvrControllableAPI::ParameterDef::Ptr CtvrJCantorelDetailSettings::getShapeParameter() const { return shape->getDefinition(); }
