#pragma once
// The host's UI event loop on Linux, which has no loop common to every process: a host hands
// it out through the view's frame (or its context), and a plug-in reaches the host's UI thread
// by registering a descriptor or a timer on it.

#include "rigging/vst3/funknown.h"

namespace rigging::vst3::Linux {

class IEventHandler : public FUnknown {
public:
    // On the host's UI thread, when fd is readable.
    virtual void onFDIsSet(int fd) = 0;
    static constexpr UID iid = INLINE_UID(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);

protected:
    ~IEventHandler() = default;
};

class ITimerHandler : public FUnknown {
public:
    virtual void onTimer() = 0;
    static constexpr UID iid = INLINE_UID(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

protected:
    ~ITimerHandler() = default;
};

class IRunLoop : public FUnknown {
public:
    virtual tresult registerEventHandler(IEventHandler* handler, int fd) = 0;
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult registerTimer(ITimerHandler* handler, uint64 milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;
    static constexpr UID iid = INLINE_UID(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);

protected:
    ~IRunLoop() = default;
};

}  // namespace rigging::vst3::Linux
