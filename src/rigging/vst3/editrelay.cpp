#include "rigging/vst3/editrelay.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>

#include "rigging/core/nogc.h"
#include "rigging/vst3/client.h"

namespace rigging {

using namespace vst3;

namespace {

// Room for every gesture of a busy moment, so that queueing rarely allocates.
constexpr std::size_t kInitialRoom = 64;

}  // namespace

EditRelay::EditRelay(VST3Client* owner) noexcept
    : owner_(owner), threads_(&owner->client().threads()), mutex_(makeMutex()) {
    queue_.resize(kInitialRoom);
    queue_.clearContents();
}

EditRelay::~EditRelay() = default;

void EditRelay::attach(Linux::IRunLoop* loop) noexcept {
    if (threads_ != nullptr) RIGGING_THREAD(*threads_, main);
    {
        MutexLock lock(mutex_);
        if (loop == loop_) return;
    }
    const int fd = loop != nullptr ? eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC) : -1;
    if (fd >= 0) {
        loop->addRef();
        if (loop->registerEventHandler(this, fd) == kResultOk) {
            replaceLoop(loop, fd);
            return;
        }
        loop->release();
        close(fd);
    }
    detach();
}

void EditRelay::detach() noexcept {
    if (threads_ != nullptr) RIGGING_THREAD(*threads_, main);
    replaceLoop(nullptr, -1);
}

void EditRelay::replaceLoop(Linux::IRunLoop* loop, int fd) noexcept {
    Linux::IRunLoop* old;
    int oldFd;
    {
        MutexLock lock(mutex_);
        old = loop_;
        oldFd = wakeFd_;
        loop_ = loop;
        wakeFd_ = fd;
    }
    // What the old loop would have woken for is handed on here, on the same thread.
    deliver();
    if (old == nullptr) return;
    old->unregisterEventHandler(this);
    old->release();
    close(oldFd);
}

void EditRelay::disown() noexcept {
    threads_ = nullptr;  // gone with the client
    detach();
    owner_ = nullptr;
}

void EditRelay::send(const Edit& edit) noexcept {
    if (threads_ != nullptr) RIGGING_THREAD(*threads_, editor);
    if (!post(edit)) handOn(edit);
}

bool EditRelay::post(const Edit& edit) noexcept {
    MutexLock lock(mutex_);
    if (loop_ == nullptr) return false;
    if (edit.kind == Kind::perform) {
        const std::size_t n = queue_.length();
        for (std::size_t i = n; i-- > head_;) {
            if (queue_[i].kind != Kind::perform) break;
            if (queue_[i].id != edit.id) continue;
            std::memmove(&queue_[i], &queue_[i + 1], (n - i - 1) * sizeof(Edit));
            queue_.resize(n - 1);
            break;
        }
    }
    queue_.pushBack(edit);
    // Under the lock, so that the descriptor is still ours; it never blocks.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
    return true;
}

bool EditRelay::take(Edit& edit) noexcept {
    MutexLock lock(mutex_);
    if (head_ >= queue_.length()) {
        queue_.clearContents();
        head_ = 0;
        return false;
    }
    edit = queue_[head_++];
    return true;
}

void EditRelay::deliver() noexcept {
    if (threads_ != nullptr) RIGGING_THREAD(*threads_, main);
    // One edit at a time and no lock across a host call: the editor keeps queueing meanwhile,
    // and a host call that comes back here (to remove the view, say) goes on in order.
    Edit edit;
    while (take(edit)) handOn(edit);
}

void EditRelay::handOn(const Edit& edit) noexcept {
    IComponentHandler* h = owner_ != nullptr ? owner_->acquireComponentHandler() : nullptr;
    if (h == nullptr) return;
    switch (edit.kind) {
        case Kind::begin:
            h->beginEdit(edit.id);
            break;
        case Kind::perform:
            h->performEdit(edit.id, edit.value);
            break;
        case Kind::end:
            h->endEdit(edit.id);
            break;
    }
    h->release();
}

tresult EditRelay::queryInterface(const TUID iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    if (iid != nullptr &&
        (iidEqual(iid, Linux::IEventHandler::iid) || iidEqual(iid, FUnknown::iid))) {
        *obj = static_cast<Linux::IEventHandler*>(this);
        addRef();
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 EditRelay::addRef() {
    return static_cast<uint32>(refCount_.fetch_add(1) + 1);
}

uint32 EditRelay::release() {
    const int left = refCount_.fetch_sub(1) - 1;
    if (left == 0) destroyFree(this);
    return static_cast<uint32>(left > 0 ? left : 0);
}

void EditRelay::onFDIsSet(int fd) {
    if (threads_ != nullptr) RIGGING_THREAD(*threads_, main);
    {
        // Emptied before the queue is read: a wake that comes after is seen on the next pass.
        MutexLock lock(mutex_);
        if (fd != wakeFd_ || fd < 0) return;
        std::uint64_t count;
        [[maybe_unused]] const ssize_t got = read(fd, &count, sizeof count);
    }
    deliver();
}

}  // namespace rigging
