// What every value shares: its owning parameter, its role, the undefined flag and the choice index.
#pragma once

#include "controllablelib/api/Parameter.h"

#include <atomic>

namespace tvrControllableLib
{

class AbstractParameterValue : public tvrControllableAPI::ParameterValue
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<AbstractParameterValue>;

    AbstractParameterValue (tvrControllableAPI::Parameter* parameter, int kind);

    bool isUndefined() const override { return undefined; }
    int getChoiceIndex() const override { return choiceIndex.load (std::memory_order_relaxed); }
    int setUndefined() override;
    int assign (ParameterValue& other) override;
    int replaceWith (ParameterValue* newValue) override;
    tvrControllableAPI::Parameter* getParameter() const override { return parameter; }
    int getKind() const override { return kind; }
    tvrControllableAPI::ValueConverter* getConverter() const override { return parameter->getConverter(); }
    virtual tvrControllableAPI::ValueModifier* getModifier() const { return parameter->getModifier(); }

protected:
    // Announces a change of the owning parameter through its present change strategy.
    void announceChange();

    tvrControllableAPI::Parameter* const parameter;
    const int kind;
    bool undefined = true;
    // Updated by host writes on the host's thread, read on the message thread.
    std::atomic<int> choiceIndex { 0 };
};

} // namespace tvrControllableLib
