// The edit controller and unit information of VST3Client (host UI thread), and the preset
// bank it shares with the audio thread.

#include <cstdio>
#include <cstring>

#include "rigging/core/fpcontrol.h"
#include "rigging/vst3/client.h"

namespace rigging {

using namespace vst3;

// ---- Presets

int VST3Client::presetIndexFromNormalized(double v) const noexcept {
    // Any v that is not above zero maps to the first preset; the negated test also sends NaN here,
    // since every comparison with NaN is false.
    if (!(v > 0)) return 0;  // NaN as well
    // The range splits into maxPresetIndex_ + 1 equal bands: with maxPresetIndex_ = 3 and v =
    // 0.74, index = 4 × 0.74 = 2.96, which truncates to preset 2.
    double index = (maxPresetIndex_ + 1) * v;
    // Clamps v = 1 (4 × 1 = 4) and any v above 1 to the last index, so the result always lies in
    // 0..maxPresetIndex_.
    return index >= maxPresetIndex_ ? maxPresetIndex_ : static_cast<int>(index);
}

void VST3Client::loadPresetBlocking(int index) noexcept {
    RIGGING_THREAD(client_->threads(), main);
    // Blocks only while the audio thread's tryLock holder or a state save or load holds the bank,
    // so no two loads overlap.
    MutexLock lock(presetMutex_);
    pendingPreset_.store(-1);  // this newer choice replaces one the audio thread still holds
    client_->presetBank().loadPresetFromHost(index);
}

// The audio thread never waits here: if the main thread holds the bank, the index is parked in
// pendingPreset_, overwriting any parked earlier, so only the latest request survives.
void VST3Client::requestPresetFromAudio(int index) noexcept {
    RIGGING_THREAD(client_->threads(), audio);
    if (presetMutex_.tryLock()) {
        // Holding the lock, this load is the newest choice, so an older parked index must not be
        // applied after it.
        pendingPreset_.store(-1);
        client_->presetBank().loadPresetFromHost(index);
        presetMutex_.unlock();
    } else {
        pendingPreset_.store(index);
    }
}

void VST3Client::applyPendingPreset() noexcept {
    RIGGING_THREAD(client_->threads(), audio);
    // The lock-free check first skips the tryLock on the common path where nothing is parked.
    if (pendingPreset_.load() < 0 || !presetMutex_.tryLock()) return;
    // Read again under the lock: between the check and the lock a main-thread load may have
    // cleared the parked index, and exchange takes and clears it in one step.
    int index = pendingPreset_.exchange(-1);
    if (index >= 0) client_->presetBank().loadPresetFromHost(index);
    presetMutex_.unlock();
}

// ---- Parameters

int32 VST3Client::getParameterCount() {
    RIGGING_THREAD(client_->threads(), main);
    // Two host parameters come first, bypass at index 0 and preset at 1, so a client with 5
    // parameters reports 7.
    return client_->numParams() + 2;
}

tresult VST3Client::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
    RIGGING_THREAD(client_->threads(), main);
    // The unsigned comparison also rejects negative indices, which wrap to large values.
    if (static_cast<uint32>(paramIndex) >= static_cast<uint32>(getParameterCount()))
        return kResultFalse;
    // Fields not set below, such as units and the default for the host parameters, stay zero.
    std::memset(&info, 0, sizeof info);
    info.unitId = kRootUnitId;
    if (paramIndex == 0) {
        info.id = kBypassParamId;
        str8ToStr16(info.title, "Bypass", 128);
        str8ToStr16(info.shortTitle, "Byp", 128);
        info.stepCount = 1;
        info.flags =
            ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsBypass;
    } else if (paramIndex == 1) {
        info.id = kPresetParamId;
        str8ToStr16(info.title, "Preset", 128);
        str8ToStr16(info.shortTitle, "Pre", 128);
        // maxPresetIndex_ steps give maxPresetIndex_ + 1 values, matching the bands of
        // presetIndexFromNormalized.
        info.stepCount = maxPresetIndex_;
        info.flags = ParameterInfo::kIsProgramChange;
    } else {
        Parameter* p = client_->param(paramIndex - 2);
        // A client parameter's id is its own index, which is why the other methods treat any id
        // below numParams() as a client parameter.
        info.id = static_cast<ParamID>(paramIndex - 2);
        str8ToStr16(info.title, p->name(), 128);
        str8ToStr16(info.shortTitle, p->name(), 128);
        str8ToStr16(info.units, p->label(), 128);
        info.defaultNormalizedValue = p->getNormalizedDefault();
        info.flags = p->isAutomatable() ? ParameterInfo::kCanAutomate : 0;
    }
    return kResultOk;
}

tresult VST3Client::getParamStringByValue(ParamID id, ParamValue v, String128 string) {
    RIGGING_THREAD(client_->threads(), main);
    const bool hostParam = id == kPresetParamId || id == kBypassParamId;
    // A client id without a string is as unknown as an id without a parameter.
    if (string == nullptr) return hostParam ? kInvalidArgument : kResultFalse;
    FPScope fp;
    if (id == kPresetParamId) {
        PresetBank& bank = client_->presetBank();
        // An empty bank has no preset to name, so the string falls back to a fixed word.
        if (bank.numPresets() > 0)
            str8ToStr16(string, bank.preset(presetIndexFromNormalized(v))->name(), 128);
        else
            str8ToStr16(string, "None", 128);
    } else if (id == kBypassParamId) {
        // Values from 0.5 up count as bypassed, the same threshold setParamNormalized and
        // normalizedParamToPlain use.
        str8ToStr16(string, v >= 0.5 ? "Yes" : "No", 128);
    } else if (id < static_cast<ParamID>(client_->numParams())) {
        // Zero-filled, so a converter that writes nothing still leaves a terminated, empty string.
        char text[128] = {};
        client_->param(static_cast<int>(id))->stringFromNormalizedValue(v, text, sizeof text);
        str8ToStr16(string, text, 128);
    } else {
        return kResultFalse;
    }
    return kResultOk;
}

tresult VST3Client::getParamValueByString(ParamID id, TChar* string, ParamValue& v) {
    RIGGING_THREAD(client_->threads(), main);
    if (string == nullptr) return kInvalidArgument;
    // Only client parameters parse text; preset and bypass ids fall through to kResultFalse here.
    if (id >= static_cast<ParamID>(client_->numParams())) return kResultFalse;
    FPScope fp;
    char text[129];
    str16ToStr8(text, string, sizeof text);
    double normalized;
    // On failure v is left as the caller passed it.
    if (!client_->param(static_cast<int>(id))->normalizedValueFromString(text, normalized))
        return kResultFalse;
    v = normalized;
    return kResultOk;
}

ParamValue VST3Client::normalizedParamToPlain(ParamID id, ParamValue v) {
    RIGGING_THREAD(client_->threads(), main);
    // The plain value is the preset index itself: maxPresetIndex_ = 3 and v = 0.5 give 6 × 0.5 …
    // that is, 4 × 0.5 = 2.
    if (id == kPresetParamId) return presetIndexFromNormalized(v);
    if (id == kBypassParamId) return v >= 0.5 ? 1 : 0;
    // A client parameter's plain value is its normalized value unchanged.
    if (id < static_cast<ParamID>(client_->numParams())) return v;
    return 0;
}

ParamValue VST3Client::plainParamToNormalized(ParamID id, ParamValue plain) {
    RIGGING_THREAD(client_->threads(), main);
    // Inverse of the preset mapping: plain 2 with maxPresetIndex_ = 3 gives 0.667; a single-preset
    // bank avoids dividing by zero and reports 0.
    if (id == kPresetParamId) return maxPresetIndex_ == 0 ? 0 : plain / maxPresetIndex_;
    if (id == kBypassParamId || id < static_cast<ParamID>(client_->numParams())) return plain;
    return 0;
}

ParamValue VST3Client::getParamNormalized(ParamID id) {
    RIGGING_THREAD(client_->threads(), main);
    // The current preset index as a fraction of the last one, the inverse of
    // presetIndexFromNormalized's band choice.
    if (id == kPresetParamId)
        return maxPresetIndex_ == 0
                   ? 0
                   : static_cast<double>(client_->presetBank().currentPresetIndex()) /
                         maxPresetIndex_;
    if (id == kBypassParamId) return bypassed_.load() ? 1 : 0;
    if (id < static_cast<ParamID>(client_->numParams()))
        return client_->param(static_cast<int>(id))->getNormalized();
    return 0;
}

tresult VST3Client::setParamNormalized(ParamID id, ParamValue v) {
    RIGGING_THREAD(client_->threads(), main);
    FPScope fp;
    if (id == kPresetParamId) {
        // With an empty bank a preset change is ignored, yet still reported as accepted.
        if (client_->presetBank().numPresets() > 0)
            loadPresetBlocking(presetIndexFromNormalized(v));
    } else if (id == kBypassParamId) {
        // The flag is atomic because other threads read it, and getState saves it.
        bypassed_.store(v >= 0.5);
    } else if (id < static_cast<ParamID>(client_->numParams())) {
        // The host's value goes straight to the client parameter through setFromHost.
        client_->param(static_cast<int>(id))->setFromHost(v);
    } else {
        return kResultFalse;
    }
    return kResultOk;
}

tresult VST3Client::setComponentHandler(IComponentHandler* handler) {
    RIGGING_THREAD(client_->threads(), main);
    // Setting the same handler again changes nothing, so queued edits are not flushed early and no
    // reference is taken twice.
    if (handler == componentHandler_.load()) return kResultOk;
    // Edits queued for the handler going away reach it first; none reach it afterwards.
    editRelay_->deliver();
    // The new handler is referenced before it is published, so a reader that acquires it through
    // componentHandler_ never sees an unreferenced pointer.
    if (handler) handler->addRef();
    // The swap is atomic; the old handler is released only after it can no longer be acquired.
    if (IComponentHandler* old = componentHandler_.exchange(handler)) old->release();
    return kResultOk;
}

IPlugView* VST3Client::createView(FIDString name) {
    RIGGING_THREAD(client_->threads(), main);
    // Only the view named "editor" exists, and only when the client has a GUI.
    if (name == nullptr || std::strcmp(name, "editor") != 0 || !client_->hasGUI()) return nullptr;
    // The view's constructor takes a reference on this client, which its destructor gives back.
    return mallocNew<RiggingView>(this);
}

// ---- Units and the program list

int32 VST3Client::getUnitCount() {
    RIGGING_THREAD(client_->threads(), main);
    // A single root unit holds every parameter and the one program list.
    return 1;
}

tresult VST3Client::getUnitInfo(int32 unitIndex, UnitInfo& info) {
    RIGGING_THREAD(client_->threads(), main);
    if (unitIndex != 0) return kResultFalse;
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    str8ToStr16(info.name, "Root Unit", 128);
    // Links the root unit to the program list whose programs are the bank's presets.
    info.programListId = kProgramListId;
    return kResultOk;
}

int32 VST3Client::getProgramListCount() {
    RIGGING_THREAD(client_->threads(), main);
    return 1;
}

tresult VST3Client::getProgramListInfo(int32, ProgramListInfo& info) {
    RIGGING_THREAD(client_->threads(), main);
    info.id = kProgramListId;
    str8ToStr16(info.name, "Factory Presets", 128);
    // Counts presets, whereas the preset parameter's stepCount is maxPresetIndex_, one fewer than
    // its value count.
    info.programCount = client_->presetBank().numPresets();
    return kResultOk;
}

tresult VST3Client::getProgramName(ProgramListID listId, int32 programIndex, String128 name) {
    RIGGING_THREAD(client_->threads(), main);
    if (name == nullptr) return kInvalidArgument;
    PresetBank& bank = client_->presetBank();
    // Any list id but the single one, or an index outside the bank, is refused.
    if (listId != kProgramListId || !bank.isValidPresetIndex(programIndex)) return kResultFalse;
    str8ToStr16(name, bank.preset(programIndex)->name(), 128);
    return kResultOk;
}

tresult VST3Client::getProgramInfo(ProgramListID, int32, vst3::CString, String128) {
    RIGGING_THREAD(client_->threads(), main);
    return kNotImplemented;
}

tresult VST3Client::hasProgramPitchNames(ProgramListID, int32) {
    RIGGING_THREAD(client_->threads(), main);
    // No program has pitch names, so getProgramPitchName refuses as well.
    return kResultFalse;
}

tresult VST3Client::getProgramPitchName(ProgramListID, int32, int16, String128) {
    RIGGING_THREAD(client_->threads(), main);
    return kResultFalse;
}

UnitID VST3Client::getSelectedUnit() {
    RIGGING_THREAD(client_->threads(), main);
    return kRootUnitId;
}

tresult VST3Client::selectUnit(UnitID unitId) {
    RIGGING_THREAD(client_->threads(), main);
    // Only the root unit can be selected.
    return unitId == kRootUnitId ? kResultOk : kResultFalse;
}

tresult VST3Client::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID& unitId) {
    RIGGING_THREAD(client_->threads(), main);
    // Every bus, in either direction, belongs to the root unit.
    unitId = kRootUnitId;
    return kResultOk;
}

tresult VST3Client::setUnitProgramData(int32, int32, IBStream*) {
    RIGGING_THREAD(client_->threads(), main);
    return kNotImplemented;
}

// ---- The controller's interface object forwards to its owner

tresult VST3Client::EditController::queryInterface(const TUID iid, void** obj) {
    // Every call forwards to the owner, so the controller interface and the owner share one
    // reference count and one set of interfaces.
    return owner_->queryInterface(iid, obj);
}
uint32 VST3Client::EditController::addRef() {
    return owner_->addRef();
}
uint32 VST3Client::EditController::release() {
    return owner_->release();
}
tresult VST3Client::EditController::initialize(FUnknown* context) {
    return owner_->initialize(context);
}
tresult VST3Client::EditController::terminate() {
    return owner_->terminate();
}
// Hosts re-read the parameters only after the component state is accepted; otherwise they keep
// their old values and later write them back.
tresult VST3Client::EditController::setComponentState(IBStream* state) {
    RIGGING_THREAD(owner_->client_->threads(), main);
    // checkState reads and parses the chunk against the current preset count but applies nothing;
    // the component's setState is what loads it.
    return owner_->checkState(state);
}
// The component's getState and setState save and restore everything.
tresult VST3Client::EditController::setState(IBStream*) {
    RIGGING_THREAD(owner_->client_->threads(), main);
    return kNotImplemented;
}
tresult VST3Client::EditController::getState(IBStream*) {
    RIGGING_THREAD(owner_->client_->threads(), main);
    return kNotImplemented;
}
// These forwarders keep each host-facing call and its thread check in a single place on the owner.
int32 VST3Client::EditController::getParameterCount() {
    return owner_->getParameterCount();
}
tresult VST3Client::EditController::getParameterInfo(int32 index, ParameterInfo& info) {
    return owner_->getParameterInfo(index, info);
}
tresult VST3Client::EditController::getParamStringByValue(ParamID id, ParamValue v, String128 s) {
    return owner_->getParamStringByValue(id, v, s);
}
tresult VST3Client::EditController::getParamValueByString(ParamID id, TChar* s, ParamValue& v) {
    return owner_->getParamValueByString(id, s, v);
}
ParamValue VST3Client::EditController::normalizedParamToPlain(ParamID id, ParamValue v) {
    return owner_->normalizedParamToPlain(id, v);
}
ParamValue VST3Client::EditController::plainParamToNormalized(ParamID id, ParamValue p) {
    return owner_->plainParamToNormalized(id, p);
}
ParamValue VST3Client::EditController::getParamNormalized(ParamID id) {
    return owner_->getParamNormalized(id);
}
tresult VST3Client::EditController::setParamNormalized(ParamID id, ParamValue v) {
    return owner_->setParamNormalized(id, v);
}
tresult VST3Client::EditController::setComponentHandler(IComponentHandler* handler) {
    return owner_->setComponentHandler(handler);
}
IPlugView* VST3Client::EditController::createView(FIDString name) {
    return owner_->createView(name);
}

}  // namespace rigging
