/*
 * Implements the host-side objects: the application name, the recording component handler, the
 * byte-vector stream, and the parameter-change and event containers a plug-in reads in process.
 * Every handler callback goes through add, which stamps the calling thread and appends under
 * mutex_. When keepEditsForProcessor is set, performEdit also keeps (id, value) pairs, and
 * takeKeptEdits drains them. MemoryStream keeps one position, pos_, that read, write, seek and
 * tell all share, and its public switches shape short reads, capped writes and refusal to seek.
 * ParameterChanges owns its heap-allocated queues and deletes them in clear and in its destructor.
 */
#include "host_objects.h"

#include <algorithm>
#include <cstring>

namespace vst3host {

// Copies at most 127 UTF-16 units so the terminating zero still fits in the 128-unit String128: a
// 200-unit name is cut to 127 units and name[127] becomes 0.
tresult HostApplication::getName(String128 name) {
    if (name == nullptr) return kInvalidArgument;
    std::size_t n = std::min<std::size_t>(name_.size(), 127);
    std::memcpy(name, name_.data(), n * sizeof(char16));
    name[n] = 0;
    return kResultOk;
}

// The thread id is stamped before the lock is taken, so each record shows which thread the plug-in
// called from; every callback answers kResultOk.
tresult RecordingComponentHandler::add(HandlerCall c) {
    c.thread = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(c);
    return kResultOk;
}

tresult RecordingComponentHandler::performEdit(ParamID id, ParamValue v) {
    // Only performEdit feeds keptEdits_; begin and end edits are recorded but never handed on to
    // the processor.
    if (keepEditsForProcessor.load()) {
        std::lock_guard<std::mutex> lock(mutex_);
        keptEdits_.push_back({id, v});
    }
    return add({HandlerCall::kPerform, id, v});
}

// Swapping with an empty vector drains keptEdits_ in one locked step, so each kept edit is
// returned by exactly one call, oldest first.
std::vector<std::pair<ParamID, double>> RecordingComponentHandler::takeKeptEdits() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::pair<ParamID, double>> taken;
    taken.swap(keptEdits_);
    return taken;
}

// Returns a copy taken under the lock, so the caller can inspect it while the plug-in keeps
// calling in.
std::vector<HandlerCall> RecordingComponentHandler::calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

// A restart counts only when its flags equal the argument exactly: a call with flags 3 is not
// counted when asking for 1.
int RecordingComponentHandler::countRestarts(int32 flags) {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const HandlerCall& c) {
        return c.kind == HandlerCall::kRestart && c.idOrFlags == static_cast<uint32>(flags);
    }));
}

// Only the call record is emptied; edits waiting in keptEdits_ stay for takeKeptEdits.
void RecordingComponentHandler::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    // Counted before any check, so rejected calls also show up in the number of reads a plug-in
    // needed.
    ++reads;
    if (numBytesRead) *numBytesRead = 0;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0)) return kInvalidArgument;
    // After a seek past the end, pos_ exceeds the size, and this yields 0 available bytes rather
    // than an underflowed count.
    std::size_t avail = pos_ < data_.size() ? data_.size() - pos_ : 0;
    // Hands out the smallest of the request, the remaining bytes and maxChunk: with 10 bytes left
    // and maxChunk 4, a request for 8 yields 4.
    std::size_t n = std::min<std::size_t>(
        {static_cast<std::size_t>(numBytes), avail, static_cast<std::size_t>(maxChunk)});
    if (n) std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    if (numBytesRead) *numBytesRead = static_cast<int32>(n);
    // Like most host streams, reading at the end answers false.
    return n == 0 && numBytes > 0 ? kResultFalse : kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    if (numBytesWritten) *numBytesWritten = 0;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0)) return kInvalidArgument;
    // writeLimit caps the stream's total size: with writeLimit 100 and pos_ 96, a 10-byte write
    // stores 4 bytes.
    std::size_t room = pos_ < writeLimit ? writeLimit - pos_ : 0;
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(numBytes), room);
    // A write after a seek past the end grows the vector, and the gap is filled with zero bytes.
    if (pos_ + n > data_.size()) data_.resize(pos_ + n);
    if (n) std::memcpy(data_.data() + pos_, buffer, n);
    pos_ += n;
    if (numBytesWritten) *numBytesWritten = static_cast<int32>(n);
    // A cut-short write answers kResultFalse only when shortWriteReportsOk has been cleared.
    if (n < static_cast<std::size_t>(numBytes) && !shortWriteReportsOk) return kResultFalse;
    return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result) {
    if (!seekable) return kNotImplemented;
    // An unknown mode gives base -1 and is refused; a target past the end is accepted, and reads
    // there then find nothing.
    int64 base = mode == kIBSeekSet   ? 0
                 : mode == kIBSeekCur ? static_cast<int64>(pos_)
                 : mode == kIBSeekEnd ? static_cast<int64>(data_.size())
                                      : -1;
    if (base < 0 || base + pos < 0) return kInvalidArgument;
    pos_ = static_cast<std::size_t>(base + pos);
    if (result) *result = static_cast<int64>(pos_);
    return kResultOk;
}

tresult MemoryStream::tell(int64* pos) {
    if (!seekable) return kNotImplemented;
    if (pos == nullptr) return kInvalidArgument;
    *pos = static_cast<int64>(pos_);
    return kResultOk;
}

tresult ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
    // With failReads set, every getPoint answers kResultFalse, even for valid indexes, while
    // getPointCount still reports the true count.
    if (failReads || index < 0 || index >= getPointCount()) return kResultFalse;
    sampleOffset = points_[static_cast<std::size_t>(index)].first;
    value = points_[static_cast<std::size_t>(index)].second;
    return kResultOk;
}

tresult ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
    // Points are appended in call order, with no sorting or merging by sample offset.
    points_.emplace_back(sampleOffset, value);
    index = getPointCount() - 1;
    return kResultOk;
}

ParameterChanges::ParameterChanges() = default;

ParameterChanges::~ParameterChanges() {
    // Deleting the owned queues here means any queue pointer a plug-in took becomes invalid once
    // this object is cleared or destroyed.
    clear();
}

IParamValueQueue* ParameterChanges::getParameterData(int32 index) {
    if (index < 0 || index >= getParameterCount()) return nullptr;
    return queues_[static_cast<std::size_t>(index)];
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32& index) {
    // An existing queue for the id is reused, so one parameter never gets two queues; a new id's
    // queue goes at the end.
    for (std::size_t i = 0; i < queues_.size(); ++i)
        if (queues_[i]->getParameterId() == id) {
            index = static_cast<int32>(i);
            return queues_[i];
        }
    queues_.push_back(new ParamValueQueue(id));
    index = getParameterCount() - 1;
    return queues_.back();
}

void ParameterChanges::add(ParamID id, int32 offset, double value) {
    int32 index, pointIndex;
    addParameterData(id, index)->addPoint(offset, value, pointIndex);
}

ParamValueQueue* ParameterChanges::queue(ParamID id) {
    for (ParamValueQueue* q : queues_)
        if (q->getParameterId() == id) return q;
    return nullptr;
}

void ParameterChanges::clear() {
    // Queues are deleted directly rather than released, since this object owns them.
    for (ParamValueQueue* q : queues_) delete q;
    queues_.clear();
}

tresult EventList::getEvent(int32 index, Event& e) {
    // An out-of-range index answers kResultFalse and leaves e unchanged.
    if (index < 0 || index >= getEventCount()) return kResultFalse;
    e = events_[static_cast<std::size_t>(index)];
    return kResultOk;
}

}  // namespace vst3host
