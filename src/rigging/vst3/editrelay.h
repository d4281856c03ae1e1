#pragma once
// Carries the editor's edit gestures to the host's UI thread. The host's component handler
// may only be called there, and hosts keep per-thread state that a call from the editor's own
// threads does not find (one host crashes in its automation code). While a view is attached
// to a host that offers a run loop, the editor threads queue each edit and wake a descriptor
// registered on that loop; the host then calls back on its UI thread, where the queue is
// handed on in the order the gestures made it.

#include <atomic>
#include <cstdint>

#include "rigging/core/sync.h"
#include "rigging/core/threadcontract.h"
#include "rigging/core/vec.h"
#include "rigging/vst3/irunloop.h"
#include "rigging/vst3/ivsteditcontroller.h"

namespace rigging {

class VST3Client;

class EditRelay final : public vst3::Linux::IEventHandler {
public:
    enum class Kind : std::uint8_t { begin, perform, end };
    struct Edit {
        Kind kind;
        vst3::ParamID id;
        float value;  // performs only
    };

    // One reference, the owner's; the run loop holds another while registered.
    explicit EditRelay(VST3Client* owner) noexcept;
    EditRelay(const EditRelay&) = delete;
    EditRelay& operator=(const EditRelay&) = delete;

    // Main thread. Registers on `loop` (taking a reference of its own) and relays from then
    // on. Already on that loop: nothing changes. On another loop: what was queued is handed on
    // and the old loop released. No loop, one that refuses, or no descriptor to be had:
    // detaches.
    void attach(vst3::Linux::IRunLoop* loop) noexcept;
    // Main thread: stops relaying, hands on what was queued, unregisters and releases the
    // loop. Harmless when not attached.
    void detach() noexcept;
    // Main thread, once, when the owner goes, after its client: detaches and forgets the
    // owner, so that a host that calls back late reaches nothing.
    void disown() noexcept;

    // Editor threads (any but the audio thread): queues the edit and wakes the host while
    // relaying. A perform replaces an earlier perform of the same parameter that no begin or
    // end follows yet, so a fast drag cannot pile up while the host is busy; begins and ends
    // are never merged or dropped. Not relaying, the host is called from here: a host that
    // offers no run loop leaves no way to its UI thread.
    void send(const Edit& edit) noexcept;
    // Main thread: hands every queued edit to the component handler the host holds now, oldest
    // first. Edits queued meanwhile (also from inside a host call) are handed on too.
    void deliver() noexcept;

    // FUnknown, IEventHandler (the host's UI thread).
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override;
    vst3::uint32 release() override;
    void onFDIsSet(int fd) override;

    // Only through release.
    ~EditRelay();

private:
    // Relays through `loop` watching `fd` from now on (null and -1: no more), then hands on
    // what was queued and lets go of the loop there was.
    void replaceLoop(vst3::Linux::IRunLoop* loop, int fd) noexcept;
    // Queues the edit and wakes the host; false when not relaying.
    bool post(const Edit& edit) noexcept;
    // Takes the next queued edit; false when none is left.
    bool take(Edit& edit) noexcept;
    // The one place an edit becomes a call of the handler the host holds now, if any.
    void handOn(const Edit& edit) noexcept;

    std::atomic<int> refCount_{1};
    VST3Client* owner_;        // null once disowned
    ThreadContract* threads_;  // the client's, null once disowned
    UncheckedMutex mutex_;
    // Guarded by mutex_: the queue from head_ on, the loop and the descriptor it watches.
    Vec<Edit> queue_;
    std::size_t head_ = 0;
    vst3::Linux::IRunLoop* loop_ = nullptr;
    int wakeFd_ = -1;
};

}  // namespace rigging
