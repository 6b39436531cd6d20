// What the eight parameter types share: flags, the default converter, the change queue and
// its delivery timer.
#pragma once

#include "controllablelib/api/ParameterType.h"
#include "controllablelib/lib/AsyncUpdateTimer.h"
#include "controllablelib/lib/DefaultValueConverter.h"
#include "controllablelib/lib/LockFreeParameterFifo.h"

#include <atomic>
#include <memory>

namespace tvrControllableLib
{

class ParameterTypeImpl : public tvrControllableAPI::ParameterType
{
public:
    enum class Kind
    {
        stringType,
        floatType,
        intType,
        boolType
    };

    ParameterTypeImpl (Kind kind, bool isListType);
    ~ParameterTypeImpl() override;

    bool isString() const override { return stringFlag; }
    bool isFloat() const override { return floatFlag; }
    bool isInt() const override { return intFlag; }
    bool isBool() const override { return boolFlag; }
    bool isList() const override { return listFlag; }

    tvrControllableAPI::ParameterDef::Ptr createParameter (const juce::String& name) override;
    tvrControllableAPI::ParameterValueList::Ptr createValueList (tvrControllableAPI::Parameter* parameter, int kind) override;
    tvrControllableAPI::ValueConverter::Ptr getDefaultConverter() const override { return converter.get(); }
    tvrControllableAPI::ValueModifier::Ptr getDefaultModifier() const override { return nullptr; }

    bool enqueueChange (tvrControllableAPI::Parameter* parameter) override;
    bool removeFromQueue (tvrControllableAPI::Parameter* parameter) override;
    void clearQueue() override;
    void acquireTimer() override;
    void releaseTimer() override;

    // The timer's work: delivers every queued announcement to the message-thread listeners
    // only (the immediate ones ran when the change was made).
    virtual void deliverQueued();

    bool isTimerRunning() const { return timer != nullptr && timer->isTimerRunning(); }
    int getNumQueued() const { return queue.getNumReady(); }

private:
    void reportDrops();

    std::unique_ptr<AsyncUpdateTimer> timer;
    const bool stringFlag, floatFlag, intFlag, boolFlag, listFlag;
    LockFreeParameterFifo queue;
    DefaultValueConverter::Ptr converter;
    std::atomic<int> timerUsers { 0 };
};

} // namespace tvrControllableLib
