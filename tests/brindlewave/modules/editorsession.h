#pragma once
// A musician's short session with the editor in a real window: a band knob turned, a
// crossover handle dragged then flicked in the spectrum, a band removed and added again, the
// crossovers re-spaced. Each drag is one edit to the host, and each gesture waits until the
// host has seen its edit end, so a slow (sanitized) build is followed rather than outrun. Shared by
// the tests of both modules, which differ only in how they read the host's edit calls and the
// parameters.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "x11parent.h"

namespace editorsession {

struct Host {
    // A parameter's edit calls in order: 'b' begin, 'p' perform, 'e' end.
    std::function<std::string(int)> sequence;
    // How many begin, perform and end calls the host has seen for a parameter index.
    int begins(int index) const { return std::ranges::count(sequence(index), 'b'); }
    int performs(int index) const { return std::ranges::count(sequence(index), 'p'); }
    int ends(int index) const { return std::ranges::count(sequence(index), 'e'); }
    // The values of a parameter's perform calls, in order.
    std::function<std::vector<double>(int)> performedValues;
    // A parameter's normalized value as the host reads it.
    std::function<double(int)> normalized;
    // The host closes the editor, opens it again (true once the new child exists), and
    // automates a parameter.
    std::function<void()> closeEditor;
    std::function<bool()> reopenEditor;
    std::function<void(int, double)> automate;
    // The host lets go of the plug-in, editor open, without closing the editor first.
    std::function<void()> destroyPlugin;
};

// Runs the session in the editor shown in `parent`'s child at the origin. Returns the first
// expectation that failed, or an empty string.
std::string playSession(const testhost::X11Parent& parent, const Host& host);

// In a fresh editor: a band knob and the global gain knob are turned, then Align, the band knob
// and the global knob are clicked in quick succession (none of these presses is the second
// half of a double click, so no value changes), then each knob is double-clicked, which resets
// it. Returns the first expectation that failed, or an empty string.
std::string playQuickClicks(const testhost::X11Parent& parent, const Host& host);

// Crossover 1's handle is pressed and moved, and the editor closed while the button is still
// down, then released and opened again: the host saw one begin and one end, hovering the
// display moves nothing, and host automation of the crossover moves the band panels. Returns
// the first expectation that failed, or an empty string.
std::string playCloseMidDrag(const testhost::X11Parent& parent, const Host& host);

// In a host that hands every edit back to the processor: band 1's Threshold knob turned, then
// held at its default with Alt; crossover 1's handle dragged to its stop and held there; the
// global Threshold knob, every band linked, turned past its top, pressed there and pushed
// further, then held at its default with Alt. No perform repeats the one before it. Returns
// the first expectation that failed, or an empty string.
std::string playHeldAtLimits(const testhost::X11Parent& parent, const Host& host);

// The global Threshold knob dragged with every Threshold link off (set by the host), then with
// bands 1 and 3 linked: the host sees an edit (begin, performs, end) on the global parameter
// and on the linked bands' thresholds only. Then the host turns band 2's link off and band 3's
// on halfway through a drag: band 2 gets no perform after that, band 3 opens its edit just
// before its first perform, each closes once. Returns the first expectation that failed, or
// an empty string.
std::string playGlobalKnobLinks(const testhost::X11Parent& parent, const Host& host);

// Bands 1 and 3 linked, the global Threshold knob held mid-drag when the host lets go of the
// plug-in: the edits of the knob and of those bands are ended, once each, as the editor goes.
// Returns the first expectation that failed, or an empty string.
std::string playDestroyMidDrag(const testhost::X11Parent& parent, const Host& host);

// Ctrl-click on band 2's panel solos it, a second one lifts the solo: each is one edit of the
// solo switch. Returns the first expectation that failed, or an empty string.
std::string playSoloClicks(const testhost::X11Parent& parent, const Host& host);

// The band row (0,265)-(1000,581) of a 1000 x 700 window picture.
std::vector<std::uint32_t> bandRow(const std::vector<std::uint32_t>& window);

}  // namespace editorsession
