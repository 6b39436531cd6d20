// Every parameter's usual strategy: each change is announced at once, unless a postponement
// holds the parameter; then the change is only noted and announced once the last hold ends.
// The strategy stays the parameter's for life, so a thread announcing never meets one that a
// postponement put in or took away.
#pragma once

#include "controllablelib/lib/AbstractChangeListenerStrategy.h"

#include <atomic>

namespace tvrControllableLib
{

class InformOnChangeStrategy : public AbstractChangeListenerStrategy
{
public:
    using AbstractChangeListenerStrategy::AbstractChangeListenerStrategy;

    void announceChange() override
    {
        unsigned seen = state.load();
        while (seen >= oneHold)
            if (state.compare_exchange_weak (seen, seen | changedBit))
                return;
        parameter->sendChange (false);
    }

    void hold() { state.fetch_add (oneHold); }

    // Ends one hold; true when it was the last one and a change came while held (the caller
    // announces it).
    bool release()
    {
        unsigned seen = state.load();
        for (;;)
        {
            const bool last = seen < 2 * oneHold;
            if (state.compare_exchange_weak (seen, last ? 0u : seen - oneHold))
                return last && (seen & changedBit) != 0;
        }
    }

private:
    static constexpr unsigned changedBit = 1, oneHold = 2;
    // Holds counted in steps of two; the lowest bit notes a change made while held.
    std::atomic<unsigned> state { 0 };
};

} // namespace tvrControllableLib
