/*
 * Turns the editor's parameter gestures into begin, perform and end messages on the owner's edit
 * relay, and answers the DAW query from the owner; each call first names, through RIGGING_THREAD,
 * which of the client's threads it belongs to.
 */
#include "rigging/vst3/hostcommand.h"

#include "rigging/vst3/client.h"

namespace rigging {

void VST3HostCommand::beginParamEdit(int paramIndex) {
    RIGGING_THREAD(owner_->client().threads(), editor);
    // The index becomes the id unchanged, so index 3 is id 3; begin and end carry no value, so 0
    // fills it.
    owner_->editRelay().send({EditRelay::Kind::begin, static_cast<vst3::ParamID>(paramIndex), 0.f});
}

void VST3HostCommand::paramAutomate(int paramIndex, float normalizedValue) {
    RIGGING_THREAD(owner_->client().threads(), editor);
    owner_->editRelay().send(
        {EditRelay::Kind::perform, static_cast<vst3::ParamID>(paramIndex), normalizedValue});
}

void VST3HostCommand::endParamEdit(int paramIndex) {
    RIGGING_THREAD(owner_->client().threads(), editor);
    owner_->editRelay().send({EditRelay::Kind::end, static_cast<vst3::ParamID>(paramIndex), 0.f});
}

bool VST3HostCommand::requestResize(int, int) {
    RIGGING_THREAD(owner_->client().threads(), editor);
    // Every resize request is refused, whatever size is asked.
    return false;
}

DAW VST3HostCommand::getDAW() {
    RIGGING_THREAD(owner_->client().threads(), main);
    return owner_->daw();
}

}  // namespace rigging
