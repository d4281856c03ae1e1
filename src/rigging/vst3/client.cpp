/*
 * Implements the VST3 client's lifetime, reference counting, interface lookup, bus layout and
 * processing set-up around the owned Client. The constructor registers the host command with the
 * client. initialize rebuilds the bus lists that the bus queries and setBusArrangements later read
 * and change. setupProcessing publishes the sample rate through atomics for the latency, tail and
 * audio-thread paths, and asks the host to restart when the rate changed. Reference counts
 * reaching zero free the whole object, client included.
 */
#include "rigging/vst3/client.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "rigging/core/fpcontrol.h"
#include "rigging/core/nogc.h"

namespace rigging {

using namespace vst3;

// maxPresetIndex_ is the last valid preset index: 8 presets give 7, while 0 or 1 preset give 0.
// lastSetupSampleRate_ starts as NaN, which compares unequal to any rate, so the first
// setupProcessing always reports a latency change.
VST3Client::VST3Client(Client* client) noexcept
    : client_(client),
      hostCommand_(mallocNew<VST3HostCommand>(this)),
      editRelay_(mallocNew<EditRelay>(this)),
      maxPresetIndex_(client->presetBank().numPresets() > 1 ? client->presetBank().numPresets() - 1
                                                            : 0),
      lastSetupSampleRate_(std::numeric_limits<float>::quiet_NaN()),
      hostBlocks_(*client),
      presetMutex_(makeMutex()),
      viewMutex_(makeMutex()) {
    client_->setHostCommand(hostCommand_);
}

VST3Client::~VST3Client() {
    // The client goes first, so the editor relay and host command are still alive while it is torn
    // down.
    destroyFree(client_);
    // The editor has gone with the client, ending any drag it still held: those ends are
    // handed on here, to the handler still held, before the relay lets go of the host.
    editRelay_->disown();
    editRelay_->release();
    destroyFree(hostCommand_);
    // exchange clears the slot while taking the pointer, so the handler's reference is released
    // exactly once here.
    if (IComponentHandler* h = componentHandler_.exchange(nullptr)) h->release();
    if (hostApplication_) hostApplication_->release();
}

IComponentHandler* VST3Client::acquireComponentHandler() noexcept {
    // The reference is added after loading, so the caller owns one count and must release it.
    IComponentHandler* h = componentHandler_.load();
    if (h) h->addRef();
    return h;
}

// The view's frame is asked first and the host application second; a null host or a refused query
// falls through to the next, and null comes back when neither offers a run loop.
Linux::IRunLoop* VST3Client::acquireRunLoop(IPlugFrame* frame) noexcept {
    auto askFor = [](FUnknown* host) -> Linux::IRunLoop* {
        void* loop = nullptr;
        if (host == nullptr || host->queryInterface(Linux::IRunLoop::iid, &loop) != kResultOk)
            return nullptr;
        return static_cast<Linux::IRunLoop*>(loop);
    };
    if (Linux::IRunLoop* loop = askFor(frame)) return loop;
    return askFor(hostApplication_);
}

// ---- Identity

tresult VST3Client::queryInterface(const TUID iid, void** obj) {
    RIGGING_THREAD(client_->threads(), any);
    if (obj == nullptr) return kInvalidArgument;
    void* found = nullptr;
    // A null iid, like any unlisted one, leaves *obj null and answers kNoInterface. FUnknown maps
    // to the IAudioProcessor base, so every FUnknown query yields the same pointer. The edit
    // controller is the controller_ sub-object, yet every hit counts a reference on this whole
    // object.
    if (iid == nullptr)
        found = nullptr;
    else if (iidEqual(iid, IAudioProcessor::iid) || iidEqual(iid, FUnknown::iid))
        found = static_cast<IAudioProcessor*>(this);
    else if (iidEqual(iid, IComponent::iid) || iidEqual(iid, IPluginBase::iid))
        found = static_cast<IComponent*>(this);
    else if (iidEqual(iid, IEditController::iid))
        found = static_cast<IEditController*>(&controller_);
    else if (iidEqual(iid, IEditController2::iid))
        found = static_cast<IEditController2*>(this);
    else if (iidEqual(iid, IUnitInfo::iid))
        found = static_cast<IUnitInfo*>(this);
    *obj = found;
    if (found == nullptr) return kNoInterface;
    addRef();
    return kResultOk;
}

uint32 VST3Client::addRef() {
    RIGGING_THREAD(client_->threads(), any);
    return static_cast<uint32>(refCount_.fetch_add(1) + 1);
}

uint32 VST3Client::release() {
    RIGGING_THREAD(client_->threads(), any);
    // The count after decrementing decides: reaching 0 frees the object, and 0 is still returned
    // from a value read before the free.
    int left = refCount_.fetch_sub(1) - 1;
    if (left == 0) destroyFree(this);
    return static_cast<uint32>(left);
}

// ---- Component

tresult VST3Client::initialize(FUnknown* context) {
    RIGGING_THREAD(client_->threads(), main);
    // A repeated initialize drops the earlier host reference before querying the new context, so
    // at most one reference is held.
    if (hostApplication_) {
        hostApplication_->release();
        hostApplication_ = nullptr;
    }
    void* app = nullptr;
    if (context && context->queryInterface(IHostApplication::iid, &app) == kResultOk && app) {
        hostApplication_ = static_cast<IHostApplication*>(app);
        String128 name{};
        if (hostApplication_->getName(name) == kResultOk) {
            str16ToStr8(hostName_, name, sizeof hostName_);
            daw_ = identifyDAW(hostName_);
        }
    }
    audioInputs_.clearContents();
    audioOutputs_.clearContents();
    eventInputs_.clearContents();
    // No valid rate is negative, because setupProcessing refuses non-positive rates, so the next
    // setupProcessing after initialize counts as a rate change.
    lastSetupSampleRate_ = -42;
    // Bus lists are cleared and rebuilt on every initialize: one main audio bus per direction with
    // channels, and one event input when MIDI is received.
    if (client_->maxInputs() > 0)
        addBus(audioInputs_, kAudio, kInput, client_->maxInputs(), u"Audio Input",
               getSpeakerArrangement(client_->maxInputs()));
    if (client_->maxOutputs() > 0)
        addBus(audioOutputs_, kAudio, kOutput, client_->maxOutputs(), u"Audio Output",
               getSpeakerArrangement(client_->maxOutputs()));
    if (client_->receivesMIDI()) addBus(eventInputs_, kEvent, kInput, 1, u"MIDI Input", 0);
    return kResultOk;
}

void VST3Client::addBus(Vec<Bus>& list, MediaType type, BusDirection dir, int channels,
                        const char16_t* name, SpeakerArrangement arr) noexcept {
    Bus bus;
    // Zeroing first leaves every BusInfo field not set below at zero.
    std::memset(&bus, 0, sizeof bus);
    bus.active = true;
    bus.speakerArrangement = arr;
    bus.info.mediaType = type;
    bus.info.direction = dir;
    bus.info.channelCount = channels;
    bus.info.setName(name);
    bus.info.busType = kMain;
    bus.info.flags = BusInfo::kDefaultActive;
    list.pushBack(bus);
}

tresult VST3Client::terminate() {
    RIGGING_THREAD(client_->threads(), main);
    if (hostApplication_) hostApplication_->release();
    hostApplication_ = nullptr;
    return kResultOk;
}

tresult VST3Client::getControllerClassId(TUID) {
    RIGGING_THREAD(client_->threads(), main);
    return kNotImplemented;  // the same object is the controller
}

tresult VST3Client::setIoMode(IoMode) {
    RIGGING_THREAD(client_->threads(), main);
    return kNotImplemented;
}

Vec<VST3Client::Bus>* VST3Client::busList(MediaType type, BusDirection dir) noexcept {
    // Unknown types or directions give null, which callers turn into kInvalidArgument or a count
    // of 0.
    if (type == kAudio)
        return dir == kInput ? &audioInputs_ : dir == kOutput ? &audioOutputs_ : nullptr;
    if (type == kEvent)
        return dir == kInput ? &eventInputs_ : dir == kOutput ? &eventOutputs_ : nullptr;
    return nullptr;
}

int32 VST3Client::getBusCount(MediaType type, BusDirection dir) {
    RIGGING_THREAD(client_->threads(), main);
    Vec<Bus>* list = busList(type, dir);
    return list ? static_cast<int32>(list->length()) : 0;
}

tresult VST3Client::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) {
    RIGGING_THREAD(client_->threads(), main);
    Vec<Bus>* list = busList(type, dir);
    if (list == nullptr) return kInvalidArgument;
    // The unsigned cast turns a negative index such as -1 into 4294967295, so one comparison
    // rejects both negative and too-large indices.
    if (static_cast<uint32>(index) >= list->length()) return kResultFalse;
    bus = (*list)[static_cast<std::size_t>(index)].info;
    return kResultOk;
}

tresult VST3Client::getRoutingInfo(RoutingInfo&, RoutingInfo&) {
    RIGGING_THREAD(client_->threads(), main);
    return kNotImplemented;
}

tresult VST3Client::activateBus(MediaType type, BusDirection dir, int32 index, TBool state) {
    RIGGING_THREAD(client_->threads(), main);
    Vec<Bus>* list = busList(type, dir);
    if (list == nullptr) return kInvalidArgument;
    if (static_cast<uint32>(index) >= list->length()) return kResultFalse;
    (*list)[static_cast<std::size_t>(index)].active = state != 0;
    return kResultOk;
}

tresult VST3Client::setActive(TBool) {
    RIGGING_THREAD(client_->threads(), main);
    return kResultOk;
}

// ---- Audio processor set-up

tresult VST3Client::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                       SpeakerArrangement* outputs, int32 numOuts) {
    RIGGING_THREAD(client_->threads(), main);
    // Checks run before anything is stored: negative counts, more buses than exist, then null
    // arrays.
    if (numIns < 0 || numOuts < 0) return kInvalidArgument;
    if (static_cast<std::size_t>(numIns) > audioInputs_.length() ||
        static_cast<std::size_t>(numOuts) > audioOutputs_.length())
        return kResultFalse;
    if ((numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
        return kInvalidArgument;
    // Channel counts are read only for a single bus; with no bus the count is 0. For example,
    // stereo in and out gives isLegalIO(2, 2), and only if it accepts are the arrangement and
    // channel count stored.
    int in = numIns == 1 ? getChannelCount(inputs[0]) : 0;
    int out = numOuts == 1 ? getChannelCount(outputs[0]) : 0;
    if (!client_->isLegalIO(in, out)) return kResultFalse;
    if (numIns == 1) {
        audioInputs_[0].speakerArrangement = inputs[0];
        audioInputs_[0].info.channelCount = in;
    }
    if (numOuts == 1) {
        audioOutputs_[0].speakerArrangement = outputs[0];
        audioOutputs_[0].info.channelCount = out;
    }
    return kResultOk;
}

tresult VST3Client::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) {
    RIGGING_THREAD(client_->threads(), main);
    Vec<Bus>* list = busList(kAudio, dir);
    // An out-of-range index answers kInvalidArgument here, where getBusInfo answers kResultFalse.
    if (list == nullptr || static_cast<uint32>(index) >= list->length()) return kInvalidArgument;
    arr = (*list)[static_cast<std::size_t>(index)].speakerArrangement;
    return kResultOk;
}

tresult VST3Client::canProcessSampleSize(int32 symbolicSampleSize) {
    RIGGING_THREAD(client_->threads(), main);
    return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

uint32 VST3Client::getLatencySamples() {
    RIGGING_THREAD(client_->threads(), main);
    FPScope fp;
    return static_cast<uint32>(client_->latencySamples(hostSampleRate_.load()));
}

uint32 VST3Client::getTailSamples() {
    RIGGING_THREAD(client_->threads(), main);
    FPScope fp;
    // Adding 0.5 rounds to the nearest sample: 44100 Hz times 0.5 s gives 22050.5, which truncates
    // to 22050.
    float samples = hostSampleRate_.load() * client_->tailSizeInSeconds() + 0.5f;
    // The negated comparison also catches NaN, which fails every comparison.
    if (!(samples >= 0)) return 0;
    // 4294967040 is the largest float below 2^32; at or above it the cast would overflow, so the
    // result is clamped below kInfiniteTail.
    if (samples >= 4294967040.f) return kInfiniteTail - 1;
    return static_cast<uint32>(samples);
}

tresult VST3Client::setupProcessing(ProcessSetup& setup) {
    RIGGING_THREAD(client_->threads(), main);
    FPScope fp;
    // A rate the engine cannot run at is refused before anything is stored.
    if (!std::isfinite(setup.sampleRate) || setup.sampleRate <= 0) return kInvalidArgument;
    float old = lastSetupSampleRate_;
    float rate = static_cast<float>(setup.sampleRate);
    lastSetupSampleRate_ = rate;
    hostSampleRate_.store(rate);
    // The handler is held by its own reference for the restart call and released after it; with no
    // handler set, the change goes unreported.
    if (setup.sampleRate != static_cast<double>(old)) {
        if (IComponentHandler* h = acquireComponentHandler()) {
            h->restartComponent(kLatencyChanged);
            h->release();
        }
    }
    audioSampleRate_.store(rate);
    // The adapter's buffers already hold the longest piece: nothing to resize here.
    hostMaxBlockSize_.store(setup.maxSamplesPerBlock > 0 ? setup.maxSamplesPerBlock : -1);
    // The rate is already stored even when a sample size other than 32-bit is refused here.
    return setup.symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

tresult VST3Client::setProcessing(TBool state) {
    RIGGING_THREAD(client_->threads(), any);
    // Only starting sets the flag; stopping leaves a pending reset as it is.
    if (state) resetPending_.store(true);
    return kResultOk;
}

// ---- Edit controller 2

tresult VST3Client::setKnobMode(KnobMode mode) {
    RIGGING_THREAD(client_->threads(), main);
    // Only linear knob mode is accepted; any other mode answers kResultFalse.
    return mode == kLinearMode ? kResultOk : kResultFalse;
}

tresult VST3Client::openHelp(TBool) {
    RIGGING_THREAD(client_->threads(), main);
    return kResultFalse;
}

tresult VST3Client::openAboutBox(TBool) {
    RIGGING_THREAD(client_->threads(), main);
    return kResultFalse;
}

}  // namespace rigging
