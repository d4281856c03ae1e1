/*
 * Drives one VST3 plug-in instance for the test hosts. It locates a class in a factory, creates
 * the component with its processor and controller, initializes them, and connects separate parts.
 * It also sets up buses and processing, runs process calls, moves state in and out, and finally
 * tears everything down, releasing each interface it took. Calls into the plug-in run under
 * FpGuard, which reports into fpViolations. Process stores output parameter values under
 * outputMutex_. ForwardOutputChanges later takes them and hands them to the controller.
 */
#include "host_instance.h"

#include <algorithm>
#include <cstring>

namespace vst3host {

// This returns the index of the first class whose category matches, or -1. Strncmp is bounded by
// the field's size, so an unterminated category cannot be overrun. Out is written only on a match.
int findClass(IPluginFactory* factory, const char* category, PClassInfo* out) {
    int n = factory->countClasses();
    for (int i = 0; i < n; ++i) {
        PClassInfo info{};
        if (factory->getClassInfo(i, &info) != kResultOk) continue;
        if (std::strncmp(info.category, category, sizeof info.category) == 0) {
            if (out) *out = info;
            return i;
        }
    }
    return -1;
}

// Characters below 128 pass through and every other one becomes '?', so "Gain é" reads "Gain ?".
// The input must be null-terminated.
std::string narrow(const char16* s) {
    std::string r;
    for (; *s; ++s) r += *s < 128 ? static_cast<char>(*s) : '?';
    return r;
}

// The controller is either the component itself, or an object made from the component's controller
// class id; separateController marks the second case. Success requires a processor. Component may
// already be set when this returns false.
bool PluginInstance::create(IPluginFactory* factory, const char* cid) {
    testhost::FpGuard w(fpViolations);
    void* obj = nullptr;
    if (factory->createInstance(cid, IComponent::iid, &obj) != kResultOk || !obj) return false;
    component = static_cast<IComponent*>(obj);
    if (component->queryInterface(IAudioProcessor::iid, &obj) == kResultOk)
        processor = static_cast<IAudioProcessor*>(obj);
    if (component->queryInterface(IEditController::iid, &obj) == kResultOk) {
        controller = static_cast<IEditController*>(obj);
    } else {
        TUID controllerCid;
        if (component->getControllerClassId(controllerCid) == kResultOk &&
            factory->createInstance(controllerCid, IEditController::iid, &obj) == kResultOk) {
            controller = static_cast<IEditController*>(obj);
            separateController = true;
        }
    }
    if (controller) {
        if (controller->queryInterface(IEditController2::iid, &obj) == kResultOk)
            controller2 = static_cast<IEditController2*>(obj);
        if (controller->queryInterface(IUnitInfo::iid, &obj) == kResultOk)
            units = static_cast<IUnitInfo*>(obj);
    }
    return processor != nullptr;
}

bool PluginInstance::initialize(FUnknown* hostContext, IComponentHandler* handler) {
    testhost::FpGuard w(fpViolations);
    // Initialized_ is set as soon as the component succeeds, so teardown still terminates it if
    // the controller's initialize then fails. A combined controller is not initialized a second
    // time.
    if (component->initialize(hostContext) != kResultOk) return false;
    initialized_ = true;
    if (controller && separateController && controller->initialize(hostContext) != kResultOk)
        return false;
    if (controller && handler) controller->setComponentHandler(handler);
    return true;
}

bool PluginInstance::connect() {
    testhost::FpGuard w(fpViolations);
    // Connection is made only for separate controllers, and only once.
    if (!separateController || componentPoint_ != nullptr) return false;
    void* a = nullptr;
    void* b = nullptr;
    if (component->queryInterface(IConnectionPoint::iid, &a) != kResultOk || a == nullptr)
        return false;
    if (controller->queryInterface(IConnectionPoint::iid, &b) != kResultOk || b == nullptr) {
        // The component's point is released when the controller has none, so no reference is
        // leaked.
        static_cast<IConnectionPoint*>(a)->release();
        return false;
    }
    componentPoint_ = static_cast<IConnectionPoint*>(a);
    controllerPoint_ = static_cast<IConnectionPoint*>(b);
    // Each point is connected to the other, so messages can flow both ways. Teardown undoes both
    // before releasing.
    componentPoint_->connect(controllerPoint_);
    controllerPoint_->connect(componentPoint_);
    return true;
}

std::vector<BusInfo> PluginInstance::buses(MediaType type, BusDirection dir) {
    testhost::FpGuard w(fpViolations);
    std::vector<BusInfo> r;
    int n = component->getBusCount(type, dir);
    for (int i = 0; i < n; ++i) {
        BusInfo info{};
        if (component->getBusInfo(type, dir, i, info) == kResultOk) r.push_back(info);
    }
    return r;
}

tresult PluginInstance::setArrangement(int inputs, int outputs) {
    testhost::FpGuard w(fpViolations);
    SpeakerArrangement in = getSpeakerArrangement(inputs);
    SpeakerArrangement out = getSpeakerArrangement(outputs);
    // A count of zero passes no bus at all for that direction, rather than an empty arrangement.
    return processor->setBusArrangements(&in, inputs > 0 ? 1 : 0, &out, outputs > 0 ? 1 : 0);
}

int PluginInstance::channels(BusDirection dir) {
    testhost::FpGuard w(fpViolations);
    SpeakerArrangement arr = 0;
    // A failed query reports 0 channels.
    if (processor->getBusArrangement(dir, 0, arr) != kResultOk) return 0;
    return getChannelCount(arr);
}

tresult PluginInstance::setup(double sampleRate, int maxBlock, int32 sampleSize) {
    testhost::FpGuard w(fpViolations);
    // The fields follow ProcessSetup's order: processing mode, sample size, largest block, then
    // sample rate.
    ProcessSetup s{kRealtime, sampleSize, maxBlock, sampleRate};
    return processor->setupProcessing(s);
}

void PluginInstance::start() {
    testhost::FpGuard w(fpViolations);
    // Activation comes before processing; stop reverses the two.
    component->setActive(1);
    processor->setProcessing(1);
    started_ = true;
}

void PluginInstance::stop() {
    testhost::FpGuard w(fpViolations);
    // Stop without a start returns at once, so teardown can always call it.
    if (!started_) return;
    processor->setProcessing(0);
    component->setActive(0);
    started_ = false;
}

// Each direction gets one bus that points at the caller's channel pointers, which live in the
// by-value vectors for the whole call. When no changes are passed and editsFrom is set, the edits
// it kept are sent as changes at sample offset 0.
tresult PluginInstance::process(std::vector<float*> inputs, std::vector<float*> outputs, int frames,
                                IParameterChanges* changes, ProcessContext* context) {
    testhost::FpGuard w(fpViolations);
    AudioBusBuffers in{}, out{};
    in.numChannels = static_cast<int32>(inputs.size());
    in.channelBuffers32 = inputs.data();
    out.numChannels = static_cast<int32>(outputs.size());
    out.channelBuffers32 = outputs.data();
    ProcessData d{};
    d.processMode = kRealtime;
    d.symbolicSampleSize = kSample32;
    d.numSamples = frames;
    d.numInputs = inputs.empty() ? 0 : 1;
    d.numOutputs = outputs.empty() ? 0 : 1;
    d.inputs = inputs.empty() ? nullptr : &in;
    d.outputs = outputs.empty() ? nullptr : &out;
    if (changes == nullptr && editsFrom != nullptr) {
        editChanges_.clear();
        for (const auto& [id, value] : editsFrom->takeKeptEdits()) editChanges_.add(id, 0, value);
        changes = &editChanges_;
    }
    d.inputParameterChanges = changes;
    d.processContext = context;
    // Output changes are cleared before every call, so keepOutputs sees only this block's points.
    outputChanges_.clear();
    d.outputParameterChanges = &outputChanges_;
    d.outputEvents = &outputEvents_;
    const tresult r = processor->process(d);
    if (keepOutputChanges) keepOutputs();
    return r;
}

void PluginInstance::keepOutputs() {
    std::lock_guard<std::mutex> lock(outputMutex_);
    for (int32 i = 0; i < outputChanges_.getParameterCount(); ++i) {
        IParamValueQueue* q = outputChanges_.getParameterData(i);
        int32 offset = 0;
        double value = 0;
        if (q == nullptr || q->getPointCount() <= 0 ||
            q->getPoint(q->getPointCount() - 1, offset, value) != kResultOk)
            continue;
        const ParamID id = q->getParameterId();
        auto same = std::find_if(outputValues_.begin(), outputValues_.end(),
                                 [&](const auto& kept) { return kept.first == id; });
        if (same != outputValues_.end())
            same->second = value;
        else
            outputValues_.push_back({id, value});
    }
}

int PluginInstance::forwardOutputChanges() {
    std::vector<std::pair<ParamID, double>> values;
    {
        std::lock_guard<std::mutex> lock(outputMutex_);
        // The list is swapped out under the lock, and the controller is called after the lock is
        // released. Process therefore never waits on setParamNormalized, and the return value is
        // the number of values forwarded.
        values.swap(outputValues_);
    }
    testhost::FpGuard w(fpViolations);
    for (const auto& [id, value] : values) controller->setParamNormalized(id, value);
    return static_cast<int>(values.size());
}

tresult PluginInstance::flush(IParameterChanges* changes) {
    // This is a zero-frame call with no buffers, used only to deliver parameter changes.
    return process({}, {}, 0, changes, nullptr);
}

tresult PluginInstance::getState(std::vector<std::uint8_t>& out) {
    testhost::FpGuard w(fpViolations);
    MemoryStream s;
    tresult r = component->getState(&s);
    // Out receives whatever bytes were written, even when getState failed.
    out = s.bytes();
    return r;
}

tresult PluginInstance::setState(const std::vector<std::uint8_t>& bytes) {
    MemoryStream s(bytes);
    return setState(s);
}

tresult PluginInstance::setState(MemoryStream& stream) {
    testhost::FpGuard w(fpViolations);
    tresult r = component->setState(&stream);
    if (r != kResultOk || controller == nullptr) return r;
    // Hosts hand the controller the component's state whether or not it is a separate object.
    stream.rewind();
    return controller->setComponentState(&stream);
}

// This returns true when nothing was created. Otherwise it stops processing, disconnects,
// optionally clears the handler, terminates, and releases every interface. It returns false when a
// separate controller, or the component, keeps references after its release.
bool PluginInstance::teardown(bool clearHandler) {
    if (!component) return true;
    testhost::FpGuard w(fpViolations);
    stop();
    if (componentPoint_) {
        componentPoint_->disconnect(controllerPoint_);
        controllerPoint_->disconnect(componentPoint_);
        componentPoint_->release();
        controllerPoint_->release();
        componentPoint_ = controllerPoint_ = nullptr;
    }
    if (controller && clearHandler) controller->setComponentHandler(nullptr);
    if (initialized_) {
        // A separate controller is terminated before the component.
        if (separateController) controller->terminate();
        component->terminate();
    }
    initialized_ = false;
    bool ok = true;
    if (units) units->release();
    if (controller2) controller2->release();
    if (controller && separateController)
        ok = controller->release() == 0 && ok;
    else if (controller)
        controller->release();
    if (processor) processor->release();
    ok = component->release() == 0 && ok;
    // The pointers are cleared so a second teardown returns true at its first check.
    component = nullptr;
    processor = nullptr;
    controller = nullptr;
    controller2 = nullptr;
    units = nullptr;
    return ok;
}

}  // namespace vst3host
