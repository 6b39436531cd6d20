/*
 * Counts live controls process-wide: each construction adds one and each destruction removes one,
 * atomically.
 */
#include "platform/rtas/CPluginControl.h"

#include <atomic>

namespace
{
std::atomic<std::int32_t> live { 0 };
}

CPluginControl::CPluginControl()
{
    ++live;
}

CPluginControl::~CPluginControl()
{
    --live;
}

std::int32_t CPluginControl::LiveInstances()
{
    return live.load();
}
