// The vector kernel against the plain per-sample path: identical output bits and identical unit
// state, over band counts, oversampling factors, layouts, solo, bypass, odd block sizes and
// parameter changes between blocks.

#include <cmath>
#include <cstring>
#include <vector>

#include "brindlewave/dsp/scalarkernel.h"
#include "enginefixture.h"

namespace brindlewave::testing {
namespace {

using render::AudioBuffer;

// Appends a biquad's four state values in a fixed order, so two snapshots line up value by value.
void appendSection(std::vector<float>& v, const audiofx::BiQuad& q) {
    v.insert(v.end(), {q.w0, q.w1, q.w2, q.y});
}
// A state-variable section adds its two state values, s1 then s2.
void appendSection(std::vector<float>& v, const audiofx::StateVariableSection& q) {
    v.insert(v.end(), {q.s1, q.s2});
}
// Appends every section of a cascade in section order through sectionCount and section(k).
template <class Cascade>
void appendCascade(std::vector<float>& v, Cascade& c) {
    for (int k = 0; k < c.sectionCount(); ++k) appendSection(v, c.section(k));
}

// Every state value the engine's units keep between blocks.
std::vector<float> unitState(BrindlewaveClient& c) {
    // Both snapshots go through settleUnits first, so the two clients are read in the same
    // condition.
    c.settleUnits();
    std::vector<float> v;
    const EngineUnits& u = c.units();
    // Order per channel: the splitter's bands (lowpass, highpass, then all-passes where present),
    // the upsampler's two filters, and the compressor envelopes; then the pre and post detector
    // envelopes of each band. A missing filter adds nothing, so a difference in which filters
    // exist shows up as a difference in length.
    for (int ch = 0; ch < kEngineChannels; ++ch) {
        for (Band& band : u.splitters[ch]->bands) {
            if (band.lowpass) appendCascade(v, *band.lowpass);
            if (band.highpass) appendCascade(v, *band.highpass);
            if (band.allpasses)
                for (int j = 0; j < band.allpasses->size(); ++j)
                    appendCascade(v, (*band.allpasses)[j]);
        }
        appendCascade(v, *u.upsamplers[ch]->upsamplingFilter);
        appendCascade(v, *u.upsamplers[ch]->decimationFilter);
        for (BrindlewaveCompressor* comp : u.compressors[ch]) v.push_back(comp->envelope);
    }
    for (int b = 0; b < kEngineBands; ++b) {
        v.push_back(u.preDetectors[b]->envelope);
        v.push_back(u.postDetectors[b]->envelope);
    }
    return v;
}

// Compares raw bytes rather than values, so a NaN matches an identical NaN while -0 and +0 differ;
// the lengths must agree first.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// One configuration under test; soloBand -1 means no solo, and bypass is off unless given.
struct Scenario {
    int bands, factor, ins, outs, block;
    bool bypass = false;
    int soloBand = -1;
};

// Renders three segments through both paths, changing settings between them, and compares.
void expectSamePaths(const Scenario& sc) {
    SCOPED_TRACE(::testing::Message() << "bands " << sc.bands << " F " << sc.factor << " layout "
                                      << sc.ins << "," << sc.outs << " block " << sc.block
                                      << " bypass " << sc.bypass << " solo " << sc.soloBand);
    // clients[0] runs the plain per-sample path and clients[1] keeps the vector kernel; every
    // other setting is applied identically to both.
    ClientPtr clients[2] = {makeClient(), makeClient()};
    clients[0]->setPlainProcessing(true);
    // Loud noise (1500 frames, -3 dBFS, seed 7) and a quiet 440 Hz sine (1300 frames, -40 dBFS)
    // give segments that drive the compressors hard and then barely at all.
    const AudioBuffer loud = render::makeNoise(sc.ins, 1500, 48000, -3.0, 7);
    const AudioBuffer quiet = render::makeSine(sc.ins, 1300, 48000, 440.0, -40.0);
    std::vector<AudioBuffer> outs[2];
    for (int k = 0; k < 2; ++k) {
        BrindlewaveClient& c = *clients[k];
        setValue(c, param::numberOfBands, sc.bands);
        // The factor is passed as its log2, so factors 1, 2, 4 and 8 become 0, 1, 2 and 3.
        setValue(c, param::oversampleFactor, std::log2(sc.factor));
        setValue(c, param::internalBypass, sc.bypass);
        if (sc.soloBand >= 0) setValue(c, param::solo(sc.soloBand), 1);
        // The bands get different settings so each compressor does distinct work: thresholds of
        // -30 and -24, a 0.001 ms attack on band 1, ratio 100 on band 2 and +6 dB on band 3.
        setValue(c, param::threshold(0), -30);
        setValue(c, param::threshold(1), -24);
        setValue(c, param::attack(1), 0.001);
        setValue(c, param::ratio(2), 100);
        setValue(c, param::gain(3), 6);
        render::RenderOptions o;
        o.blockSize = sc.block;
        o.numOutputs = sc.outs;
        outs[k].push_back(render::render(c, loud, o));
        // Only the first render resets; the second and third segments continue from the state the
        // previous one left.
        o.resetFirst = false;
        // Crossover, threshold, ratio and input gain change before segment 2, so both paths must
        // follow a retune in mid-stream.
        setValue(c, param::crossover(1), 900);
        setValue(c, param::threshold(2), -50);
        setValue(c, param::ratio(0), 1);
        setValue(c, param::inputGain, 5);
        outs[k].push_back(render::render(c, quiet, o));
        // The band count moves to a neighbour (4 to 3, 3 to 4, 2 to 3) and the factor doubles with
        // 8 wrapping to 2, so 4 becomes 8 and 8 becomes 2.
        setValue(c, param::numberOfBands, sc.bands == 4 ? 3 : sc.bands + 1);
        setValue(c, param::oversampleFactor, std::log2(sc.factor == 8 ? 2 : sc.factor * 2));
        outs[k].push_back(render::render(c, loud, o));
    }
    // Every segment and every output channel must match bit for bit, and then the full unit state
    // must match too.
    for (std::size_t seg = 0; seg < outs[0].size(); ++seg)
        for (int ch = 0; ch < sc.outs; ++ch)
            EXPECT_TRUE(sameBits(outs[0][seg].channels[ch], outs[1][seg].channels[ch]))
                << "segment " << seg << " channel " << ch;
    EXPECT_TRUE(sameBits(unitState(*clients[0]), unitState(*clients[1])));
}

TEST(VectorKernel, MatchesPlainPathOverBandsFactorsLayoutsBlocksSoloAndBypass) {
    // Mono and mixed layouts, an odd block at 4x, bypass, solo, and solo left on a removed band.
    std::vector<Scenario> scenarios = {{4, 2, 1, 1, 512},           {4, 2, 1, 2, 512},
                                       {4, 2, 2, 1, 512},           {4, 4, 2, 2, 99},
                                       {4, 1, 2, 2, 512, true},     {2, 8, 2, 2, 333, true},
                                       {4, 2, 2, 2, 512, false, 1}, {3, 1, 2, 2, 256, false, 3}};
    // Adds the 12 combinations of band counts 2 to 4 and factors 1 to 8 at block 512, then block
    // sizes 1, 7, 173 and 600 at three bands, 24 scenarios in all.
    for (int bands = 2; bands <= 4; ++bands)
        for (int factor : {1, 2, 4, 8}) scenarios.push_back({bands, factor, 2, 2, 512});
    for (int block : {1, 7, 173, 600}) scenarios.push_back({3, 1, 2, 2, block});
    for (const Scenario& sc : scenarios) expectSamePaths(sc);  // its trace names the scenario
}

// The vector kernel keeps the filters' state between blocks: switching paths between blocks hands
// it over without a seam.
TEST(VectorKernel, SwitchingPathsBetweenBlocksChangesNoBit) {
    // For each factor, two clients run four parts of 250-frame blocks. The switching client uses
    // the plain path on parts 1 and 3 and the kernel on parts 0 and 2, so any state lost at a
    // handover shows as a bit difference.
    for (int factor : {1, 4}) {
        ClientPtr steady = makeClient(), switching = makeClient();
        const AudioBuffer in = render::makeNoise(2, 4000, 48000, -3.0, 21);
        AudioBuffer out[2];
        for (int k = 0; k < 2; ++k) {
            BrindlewaveClient& c = k == 0 ? *steady : *switching;
            setValue(c, param::oversampleFactor, std::log2(factor));
            setValue(c, param::threshold(1), -30);
            render::RenderOptions o;
            o.blockSize = 250;
            for (int part = 0; part < 4; ++part) {
                if (k == 1) c.setPlainProcessing(part % 2 == 1);
                // The crossover change before part 2 makes the handover also carry a retune.
                if (part == 2) setValue(c, param::crossover(0), 300);
                const AudioBuffer r = render::render(c, in, o);
                // Only the first render resets; parts 1 to 3 continue from the previous state.
                o.resetFirst = false;
                // Both channels of every part are appended in turn, so each out[k] holds 8
                // vectors, compared pairwise below.
                for (int ch = 0; ch < 2; ++ch) out[k].channels.push_back(r.channels[ch]);
            }
        }
        for (std::size_t i = 0; i < out[0].channels.size(); ++i)
            EXPECT_TRUE(sameBits(out[0].channels[i], out[1].channels[i])) << factor << " " << i;
        EXPECT_TRUE(sameBits(unitState(*steady), unitState(*switching))) << factor;
    }
}

// The engine's units set up by hand, so that the kernels can be fed what the client never
// passes on: samples that overflow the filters.
struct OwnUnits {
    BandSplitter splitters[2];
    Upsampler upsamplers[2];
    BrindlewaveCompressor compressors[2][4];
    audiofx::PeakDetector pre[4], post[4];
    // units points into this object's own arrays, so a copy would still point at the original's
    // units.
    EngineUnits units;

    // Builds both channels with crossovers at 200, 1000 and 5000 Hz for four bands. Splitters,
    // compressors and detectors run at 48000*factor (factor 2 gives 96000), while the upsampler is
    // told the 48000 base rate and the factor. Every compressor gets the given threshold.
    OwnUnits(int factor, float threshold) {
        const float rate = 48000.0f * factor, crossovers[3] = {200, 1000, 5000};
        for (int ch = 0; ch < 2; ++ch) {
            upsamplers[ch].initialize(8, 512);
            upsamplers[ch].setSampleRate(48000);
            upsamplers[ch].setFactor(factor);
            splitters[ch].setSampleRate(rate);
            splitters[ch].updateCrossovers(crossovers, 4, rate);
            units.splitters[ch] = &splitters[ch];
            units.upsamplers[ch] = &upsamplers[ch];
            for (int b = 0; b < 4; ++b) {
                compressors[ch][b].initialize(rate, 1, 100, threshold, 4, 1);
                units.compressors[ch][b] = &compressors[ch][b];
            }
        }
        for (int b = 0; b < 4; ++b) {
            for (audiofx::PeakDetector* d : {&pre[b], &post[b]}) {
                d->setSampleRate(rate);
                d->setEnvelope(0, 500);
            }
            units.preDetectors[b] = &pre[b];
            units.postDetectors[b] = &post[b];
        }
    }
};

TEST(VectorKernel, MatchesPlainPathWhenFiltersOverflow) {
    // Samples near the largest float overflow the filters: envelopes turn non-finite and restart
    // from 0 the same way on both paths.
    for (int factor : {1, 2}) {
        // Two identical unit sets: one is fed to processBlockScalar and the other to the
        // VectorKernel, with the same settings and the same input pointers.
        OwnUnits plain(factor, -20), vector(factor, -20);
        VectorKernel kernel;
        BlockSettings s;
        s.factor = factor;
        AudioBuffer in = render::makeNoise(2, 512, 48000, -6.0, 17);
        for (int i = 100; i < 140; ++i) in.channels[0][i] = 3e38f;  // the integrators overflow
        const float* inputs[2] = {in.channels[0].data(), in.channels[1].data()};
        processBlockScalar(plain.units, s, inputs, 512);
        kernel.process(vector.units, s, inputs, 512);
        bool overflowed = false;
        for (int ch = 0; ch < 2; ++ch) {
            // The plain path's output is read from the upsampler's decimated buffer and the
            // kernel's from output(ch).
            const float* a = plain.upsamplers[ch].decimatedBuffer();
            const float* b = kernel.output(ch);
            EXPECT_EQ(std::memcmp(a, b, 512 * sizeof(float)), 0) << "channel " << ch;
            // At least one non-finite output sample must appear, which proves the overflow really
            // happened rather than two clean runs agreeing.
            for (int i = 0; i < 512; ++i) overflowed |= !std::isfinite(b[i]);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(plain.compressors[ch][k].envelope, vector.compressors[ch][k].envelope);
        }
        EXPECT_TRUE(overflowed);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(plain.pre[k].envelope, vector.pre[k].envelope);
            EXPECT_EQ(plain.post[k].envelope, vector.post[k].envelope);
        }
    }
}

// Units retuned by hand between blocks, the way the client never does: a rate that reaches only
// the splits (which clears them but not the all-passes), a band count and a crossover.
TEST(VectorKernel, FollowsUnitsRetunedBetweenBlocks) {
    // Three blocks are run. After block 0, the splitters are retuned to the same crossovers at
    // 44100 with four bands; after block 1, to other crossovers with three bands. s.bands follows:
    // 4 for block 1 and 3 for block 2.
    OwnUnits plain(1, -30), vector(1, -30);
    VectorKernel kernel;
    BlockSettings s;
    const AudioBuffer in = render::makeNoise(2, 512, 48000, -6.0, 5);
    const float* inputs[2] = {in.channels[0].data(), in.channels[1].data()};
    const float same[3] = {200, 1000, 5000}, other[3] = {150, 1200, 6000};
    auto retune = [&](OwnUnits& u, int step) {
        for (BandSplitter& sp : u.splitters) {
            if (step == 0) sp.updateCrossovers(same, 4, 44100.0f);
            if (step == 1) sp.updateCrossovers(other, 3, 44100.0f);
        }
    };
    for (int step = 0; step < 3; ++step) {
        processBlockScalar(plain.units, s, inputs, 512);
        kernel.process(vector.units, s, inputs, 512);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ(std::memcmp(plain.upsamplers[ch].decimatedBuffer(), kernel.output(ch),
                                  512 * sizeof(float)),
                      0)
                << "step " << step << " channel " << ch;
        retune(plain, step);
        retune(vector, step);
        s.bands = step == 0 ? 4 : 3;
    }
    // The kernel keeps filter state itself between blocks, so handBack puts it into the units
    // before they are compared.
    kernel.handBack(vector.units);
    for (int ch = 0; ch < 2; ++ch)
        for (int b = 0; b < 3; ++b) {
            const Band& p = plain.splitters[ch].bands[b];
            const Band& v = vector.splitters[ch].bands[b];
            // These lines dereference without null checks, so bands 0 to 2 must each have a
            // lowpass of at least 8 sections, and band 0 an all-pass cascade of at least 4.
            EXPECT_EQ(p.lowpass->section(7).s1, v.lowpass->section(7).s1) << ch << " " << b;
            if (b == 0) {
                EXPECT_EQ((*p.allpasses)[0].section(3).s2, (*v.allpasses)[0].section(3).s2);
            }
        }
}

}  // namespace
}  // namespace brindlewave::testing
