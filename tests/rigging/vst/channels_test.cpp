/*
 * Tests the wrapper's channel choice and the plug-in record it builds. The table test gives
 * chooseProcessingChannels a legal-layout list and the host's counts. It expects an exact match to
 * win; otherwise the best-scoring entry wins, the earlier entry takes a tie, and the host's counts
 * stand when the list is empty. The fixture tests check the record's fields and padding bytes,
 * that a client taking MIDI asks for it exactly once, and that open with a null callback builds
 * nothing.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fixture.h"
#include "rigging/client/legalio.h"

using namespace vsttest;
using rigging::LegalIO;

namespace {
const LegalIO kLegal[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
}

TEST(ChannelChoice, ExactMatchesWinAndOtherwiseTheClosestLargestLayout) {
    const LegalIO tie[] = {{1, 3}, {3, 1}};
    const struct {
        const char* what;
        std::span<const LegalIO> legal;
        int in, out, expectedIn, expectedOut;
    } cases[] = {
        {"exact 2 x 2", kLegal, 2, 2, 2, 2},
        {"exact 1 x 2", kLegal, 1, 2, 1, 2},
        {"6 x 6", kLegal, 6, 6, 2, 2},         // score -8 beats every other entry
        {"0 x 0", kLegal, 0, 0, 2, 2},         // (1,1) scores 2, (2,2) 4
        {"tie", tie, 2, 2, 1, 3},              // equal scores keep the earlier entry
        {"no legal layouts", {}, 5, 3, 5, 3},  // the host's counts stand
    };
    for (const auto& k : cases) {
        // Each case label is streamed into the failure message, so a broken case names itself.
        auto c = chooseProcessingChannels(k.legal, k.in, k.out);
        EXPECT_EQ(c.inputs, k.expectedIn) << k.what;
        EXPECT_EQ(c.outputs, k.expectedOut) << k.what;
    }
}

TEST_F(Wrapper, RecordDescribesTheClient) {
    EXPECT_EQ(effect->magic, 0x56737450);
    EXPECT_EQ(std::memcmp(effect, "PtsV\0\0\0\0", 8), 0);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->numParams, kNumParams);
    EXPECT_EQ(effect->numPrograms, 3);
    EXPECT_EQ(effect->flags, 0x1011);
    const auto* bytes = reinterpret_cast<const unsigned char*>(effect);
    // Each of the four bytes after the low half of the flags must be zero.
    for (int i = 60; i < 64; ++i) EXPECT_EQ(bytes[i], 0) << "flags high half " << i;
    EXPECT_EQ(effect->initialDelay, 44);  // latency at 44100 Hz
    EXPECT_EQ(effect->ioRatio, 1.0f);
    EXPECT_EQ(effect->uniqueID, 0x74706C67);  // "tplg"
    EXPECT_EQ(effect->version, 2340);
    EXPECT_EQ(effect->user, &host);
    EXPECT_EQ(effect->resvd1, 0);
    EXPECT_EQ(effect->realQualities, 0);
    for (unsigned char b : effect->future) EXPECT_EQ(b, 0xFF);
    // A client without MIDI never asks for it.
    EXPECT_TRUE(host.callsWith(audioMasterWantMidi).empty());
}

TEST_F(MidiWrapper, AClientTakingMidiAsksForItOnce) {
    auto calls = host.callsWith(audioMasterWantMidi);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value, 1);
    EXPECT_EQ(calls[0].index, 0);
}

TEST(EntryPoint, NullCallbackBuildsNothing) {
    vst2host::Host host;
    // Opening with a null callback must return null instead of a record.
    EXPECT_EQ(host.open(&entryFor<TestClient>, true), nullptr);
}
