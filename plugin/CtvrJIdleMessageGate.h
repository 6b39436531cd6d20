// While no editor is open, the format wrapper's own message thread dispatches the plug-in's
// messages and, finding none, sleeps a millisecond and looks again: a thousand wake-ups a second
// for an instance that does nothing. The gate lets that thread wait instead. It is an event
// source of the thread's run loop that is always ready; called on that thread, it waits until one
// of the loop's other sources (the message queue, the X connection) is ready, the thread is told
// to stop, or 100 ms pass, and returns, so that the loop dispatches at once what came. Called on
// any other thread (the host drives the loop while an editor is open) it steps aside and returns
// at once; a slow timer sets it up again once the wrapper's thread dispatches again.
//
// One gate serves the process while any instance lives: acquire and release are called from the
// instances' construction and destruction, on the thread that is the message thread then.
#pragma once

class CtvrJIdleMessageGate
{
public:
    static void acquire();
    static void release();
};
