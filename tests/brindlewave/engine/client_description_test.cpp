// What the plug-in declares to hosts: identity, layouts, block limit, the 139 parameters with
// their classes, units, ranges and defaults, and the single default preset.

#include <string>

#include "enginefixture.h"
#include "rigging/client/preset.h"
#include "rigging/client/presetbank.h"

namespace brindlewave::testing {
namespace {

// Selects the class a row expects: linear and log must both reach FloatParameter, with log also a
// LogFloatParameter and linear a LinearFloatParameter; integer maps to IntegerParameter and
// boolean to BoolParameter.
enum class Kind { linear, log, integer, boolean };

// min, max and def are doubles so that float-derived and double-derived bounds both compare
// exactly; integer rows narrow them with int() and boolean rows test def against zero.
struct Expected {
    std::string name;
    Kind kind;
    std::string unit;
    double min = 0, max = 0, def = 0;
};

// The table as the plug-in must declare it, built here independently of the plug-in's tables.
std::vector<Expected> expectedTable() {
    // Rows are appended in the plug-in's index order, so a row's position is the index it is
    // checked against: 9 crossovers, 50 per-band values, 8 globals, 50 links, the oversample
    // factor, 10 solos, 10 view toggles and the bypass, 139 in all.
    std::vector<Expected> t;
    // The smallest time is the float 0.001 widened, not the double 0.001.
    const double minMs = double(0.001f);
    // These float literals are widened to double in the row and then compared exactly with the
    // declared defaults.
    const float crossovers[] = {112.46826f, 632.4555f, 3556.5588f, 5023.7734f};
    // Crossovers 1 to 4 take the listed defaults, so n = 3 gives crossovers[2], 3556.5588f;
    // crossovers 5 to 9 default to the top of the range, 20000 Hz.
    for (int n = 1; n <= 9; ++n)
        t.push_back({"Crossover " + std::to_string(n), Kind::linear, "Hz", 20, 20000,
                     n <= 4 ? crossovers[n - 1] : 20000.0f});
    // Five rows per band in the order Attack, Release, Threshold, Ratio, Gain, so band b's Attack
    // sits at 9 + 5*(b-1); for example, B2 Attack is at index 14.
    for (int b = 1; b <= 10; ++b) {
        const std::string s = " B" + std::to_string(b);
        t.push_back({"Attack" + s, Kind::log, "ms", minMs, 2000, 22});
        t.push_back({"Release" + s, Kind::log, "ms", minMs, 2000, 188});
        t.push_back({"Threshold" + s, Kind::linear, "dB", -60, 0, -10});
        t.push_back({"Ratio" + s, Kind::log, "", 1, 100, 4});
        t.push_back({"Gain" + s, Kind::linear, "dB", -36, 36, 0});
    }
    // Index 59 holds the band count, an integer from 2 to 4 with default 4; the global gains and
    // compressor settings follow at 60 to 66.
    t.push_back({"number of bands", Kind::integer, "", 2, 4, 4});
    t.push_back({"Input Gain", Kind::linear, "dB", -12, 12, 0});
    t.push_back({"Output Gain", Kind::linear, "dB", -12, 12, 0});
    t.push_back({"Attack", Kind::log, "ms", minMs, 2000, 22});
    t.push_back({"Release", Kind::log, "ms", minMs, 2000, 188});
    t.push_back({"Threshold", Kind::linear, "dB", -60, 0, -10});
    t.push_back({"Ratio", Kind::log, "", 1, 100, 4});
    t.push_back({"Comp Gain", Kind::linear, "dB", -36, 36, 0});
    // Link flags fill indices 67 to 116, grouped by band with the five kinds inside each band, and
    // all default to on.
    for (int b = 1; b <= 10; ++b)
        for (const char* k : {"Attack", "Release", "Threshold", "Ratio", "Gain"})
            t.push_back(
                {std::string("Link ") + k + " B" + std::to_string(b), Kind::boolean, "", 0, 1, 1});
    // Index 117 is an integer from 0 to 3 with default 0.
    t.push_back({"Oversample Factor", Kind::integer, "", 0, 3, 0});
    // Solo flags fill 118 to 127 and view toggles 128 to 137, all off by default; the bypass ends
    // the table at 138.
    for (int b = 1; b <= 10; ++b)
        t.push_back({"Solo Band " + std::to_string(b), Kind::boolean, "", 0, 1, 0});
    for (int b = 1; b <= 10; ++b)
        t.push_back({"Toggle View Band " + std::to_string(b), Kind::boolean, "", 0, 1, 0});
    t.push_back({"Internal Bypass", Kind::boolean, "", 0, 1, 0});
    return t;
}

// Walks every index in step with the expected table; SCOPED_TRACE tags each failure with its
// index, so a mismatch points at one parameter.
TEST(ParameterTable, EveryNameClassUnitRangeAndDefault) {
    ClientPtr c = makeClient();
    const std::vector<Expected> table = expectedTable();
    // Both sizes are asserted first, so the loop can use param(i) and table[i] without running off
    // either end.
    ASSERT_EQ(c->numParams(), 139);
    ASSERT_EQ(table.size(), 139u);
    for (int i = 0; i < 139; ++i) {
        SCOPED_TRACE(i);
        const Expected& e = table[i];
        rigging::Parameter* p = c->param(i);
        // Each parameter must report its own position, so the declared order and the stored index
        // agree.
        EXPECT_EQ(p->index(), i);
        EXPECT_EQ(std::string(p->name()), e.name);
        EXPECT_EQ(std::string(p->label()), e.unit);
        switch (e.kind) {
            case Kind::linear:
            case Kind::log: {
                auto* f = dynamic_cast<rigging::FloatParameter*>(p);
                // ASSERT ends the whole test when the cast gives null, so f is never dereferenced
                // as null.
                ASSERT_NE(f, nullptr);
                if (e.kind == Kind::log)
                    EXPECT_NE(dynamic_cast<rigging::LogFloatParameter*>(p), nullptr);
                else
                    EXPECT_NE(dynamic_cast<rigging::LinearFloatParameter*>(p), nullptr);
                // Exact: linear bounds come from floats, logarithmic ones from doubles.
                EXPECT_EQ(f->minValue(), e.min);
                EXPECT_EQ(f->maxValue(), e.max);
                EXPECT_EQ(f->defaultValue(), e.def);
                // The current value must also equal the default, so a freshly made client starts
                // at its defaults.
                EXPECT_EQ(f->value(), e.def);
                break;
            }
            case Kind::integer: {
                auto* n = dynamic_cast<rigging::IntegerParameter*>(p);
                ASSERT_NE(n, nullptr);
                // int() truncates the double bounds, which is exact for the whole numbers in the
                // integer rows.
                EXPECT_EQ(n->minValue(), int(e.min));
                EXPECT_EQ(n->maxValue(), int(e.max));
                EXPECT_EQ(n->defaultValue(), int(e.def));
                break;
            }
            case Kind::boolean: {
                auto* b = dynamic_cast<rigging::BoolParameter*>(p);
                ASSERT_NE(b, nullptr);
                // Boolean defaults are stored as 0 or 1 and compared as e.def != 0.
                EXPECT_EQ(b->defaultValue(), e.def != 0);
                break;
            }
        }
    }
}

// Checks the fixed identity, the host flags and the I/O layouts.
TEST(PluginDescription, IdentityLayoutsAndBlockLimit) {
    ClientPtr c = makeClient();
    EXPECT_STREQ(c->vendorName(), "Mossgrove Audio");
    EXPECT_STREQ(c->pluginName(), "Brindlewave");
    // Four-character codes are compared through their big-endian integer form.
    EXPECT_EQ(c->getVendorUniqueID().bigEndian(), rigging::FourCC("MGVA").bigEndian());
    EXPECT_EQ(c->getPluginUniqueID().bigEndian(), rigging::FourCC("mgbw").bigEndian());
    const rigging::PluginVersion v = c->getPublicVersion();
    // The version is folded as major*10000 + minor*100 + patch, so with minor and patch below 100,
    // 1.1.2 gives 10102.
    EXPECT_EQ(v.major * 10000 + v.minor * 100 + v.patch, 10102);
    EXPECT_TRUE(c->hasGUI());
    EXPECT_FALSE(c->isSynth());
    EXPECT_FALSE(c->receivesMIDI());
    EXPECT_EQ(c->pluginCategory(), rigging::PluginCategory::dynamics);
    // Hosts are told a block holds at most 512 frames, and no latency is reported at 48 kHz.
    EXPECT_EQ(c->maxFramesInProcess(), 512);
    EXPECT_EQ(c->latencySamples(48000), 0);

    const auto io = c->legalIOs();
    ASSERT_EQ(io.size(), 4u);
    // The layouts must come back in this order, as input/output channel counts: 1/1, 1/2, 2/1,
    // 2/2.
    const int expected[4][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(io[i].numInputChannels, expected[i][0]);
        EXPECT_EQ(io[i].numOutputChannels, expected[i][1]);
    }
    EXPECT_TRUE(c->isLegalIO(2, 1));
    EXPECT_TRUE(c->isLegalIO(1, 2));
    // Zero inputs, three inputs and three outputs are each rejected.
    EXPECT_FALSE(c->isLegalIO(0, 2));
    EXPECT_FALSE(c->isLegalIO(3, 2));
    EXPECT_FALSE(c->isLegalIO(2, 3));
    // No editor yet: the client offers none.
    int w = 0, h = 0;
    EXPECT_FALSE(c->getGUISize(&w, &h));
}

TEST(PluginDescription, OneDefaultPresetHoldingTheDefaults) {
    ClientPtr c = makeClient();
    rigging::PresetBank& bank = c->presetBank();
    // The bank must hold exactly one preset, named Default.
    ASSERT_EQ(bank.numPresets(), 1);
    const rigging::Preset* p = bank.preset(0);
    EXPECT_STREQ(p->name(), "Default");
    ASSERT_EQ(p->values().size(), 139u);
    // Each stored value must equal the normalized default narrowed to float, so the comparison
    // casts to float before the exact check.
    for (int i = 0; i < 139; ++i)
        EXPECT_EQ(p->values()[i], float(c->param(i)->getNormalizedDefault())) << i;
    // Loading it reproduces the documented settings (up to the float rounding of the preset).
    bank.loadPresetFromHost(0);
    // The static_cast relies on each index read through f being a float parameter, which the table
    // test checks.
    auto f = [&](int i) { return static_cast<rigging::FloatParameter*>(c->param(i))->value(); };
    EXPECT_EQ(static_cast<rigging::IntegerParameter*>(c->param(param::numberOfBands))->value(), 4);
    // Loaded values pass through the float-rounded normalized form, hence the 0.05 Hz tolerance;
    // the first default, 112.46826, must land between 112.45 and 112.55.
    EXPECT_NEAR(f(param::crossover(0)), 112.5, 0.05);
    EXPECT_NEAR(f(param::crossover(2)), 3556.6, 0.05);
    for (int b = 0; b < 4; ++b) {
        // Tolerances widen with the size of the value: 1e-4 for the 22 ms attack, 1e-3 for the 188
        // ms release.
        EXPECT_NEAR(f(param::attack(b)), 22, 1e-4);
        EXPECT_NEAR(f(param::release(b)), 188, 1e-3);
        EXPECT_NEAR(f(param::threshold(b)), -10, 1e-5);
        EXPECT_NEAR(f(param::ratio(b)), 4, 1e-5);
        EXPECT_NEAR(f(param::gain(b)), 0, 1e-5);
    }
    EXPECT_EQ(static_cast<rigging::IntegerParameter*>(c->param(param::oversampleFactor))->value(),
              0);
    EXPECT_FALSE(static_cast<rigging::BoolParameter*>(c->param(param::internalBypass))->value());
}

}  // namespace
}  // namespace brindlewave::testing
