/*
 * Each timer tick runs on the message thread and asks the parameter type to deliver its queued
 * changes.
 */
#include "controllablelib/lib/AsyncUpdateTimer.h"

#include "controllablelib/lib/ParameterTypeImpl.h"

namespace tvrControllableLib
{

AsyncUpdateTimer::AsyncUpdateTimer (ParameterTypeImpl& typeToUse) : type (typeToUse) {}

AsyncUpdateTimer::~AsyncUpdateTimer()
{
    stopTimer();
}

void AsyncUpdateTimer::timerCallback()
{
    type.deliverQueued();
}

} // namespace tvrControllableLib
