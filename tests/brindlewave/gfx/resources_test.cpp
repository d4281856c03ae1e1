/*
 * Checks the embedded graphics table against the folder it is built from. Every regular file there
 * must be present under its file name with identical bytes, and the table must hold nothing else.
 * Lookup by name must be exact. The embedded font must parse with stb_truetype and hold every
 * glyph the editor writes.
 */
#include "brindlewave/gfx/resources.h"

#include <gtest/gtest.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace gfx = brindlewave::gfx;

// Reads the whole file as bytes; a file that cannot be opened yields an empty vector.
std::vector<unsigned char> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedResources, EveryFileOfTheFolderIsEmbeddedByteForByte) {
    std::set<std::string> onDisk;
    for (const auto& entry : std::filesystem::directory_iterator(BRINDLEWAVE_GFX_DIR)) {
        // Subfolders and other non-regular entries are skipped, so only plain files are expected
        // in the table.
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        onDisk.insert(name);
        const gfx::Resource* r = gfx::findResource(name);
        ASSERT_NE(r, nullptr) << name;
        const std::vector<unsigned char> bytes = readFile(entry.path());
        ASSERT_EQ(r->size, bytes.size()) << name;
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), r->data)) << name;
    }
    // Nothing embedded that is no longer in the folder.
    std::set<std::string> embedded;
    for (const gfx::Resource* r : gfx::resources()) embedded.insert(std::string(r->name));
    EXPECT_EQ(embedded, onDisk);
    // The size check catches duplicate names, which the set comparison above would collapse into
    // one.
    EXPECT_EQ(gfx::resources().size(), onDisk.size());
}

TEST(EmbeddedResources, UnknownAndNearMissNamesAreNotFound) {
    // Lookup must be exact: an empty name, a missing extension, a trailing space and different
    // case all fail.
    EXPECT_EQ(gfx::findResource(""), nullptr);
    EXPECT_EQ(gfx::findResource("knob"), nullptr);
    EXPECT_EQ(gfx::findResource("knob.png "), nullptr);
    EXPECT_EQ(gfx::findResource("KNOB.PNG"), nullptr);
}

TEST(EmbeddedResources, FontParsesWithLatoBoldMetrics) {
    const gfx::Resource* r = gfx::findResource(gfx::kFont);
    ASSERT_NE(r, nullptr);
    stbtt_fontinfo info;
    // An offset of 0 for index 0 shows the data is a lone font rather than a collection, so
    // InitFont can start at the first byte.
    ASSERT_EQ(stbtt_GetFontOffsetForIndex(r->data, 0), 0);
    ASSERT_NE(stbtt_InitFont(&info, r->data, 0), 0);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    // The vertical metrics are read in unscaled font units.
    EXPECT_EQ(ascent, 1974);
    EXPECT_EQ(descent, -426);
    // The glyphs the editor writes are all there.
    for (char c :
         std::string("0123456789 .-+%ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
        EXPECT_NE(stbtt_FindGlyphIndex(&info, c), 0) << c;
}

}  // namespace
