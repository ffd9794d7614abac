// Resource packs on disk and in memory: walking, searching, reading, damaged directories and the
// classification of resource names by extension.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <memory>

#include "engine/pack_file.h"
#include "tests/engine/pack_fixture.h"
#include "tests/temp_dir.h"

namespace {

// Packs are built byte for byte with BuildPack, bent with PokePack32 where a test needs damage,
// and opened either from a temporary file as PackFile or from a block as MemoryPack.
// ExpectWalkAndReads takes a PackFile reference, so one set of checks runs over both kinds. A pack
// holds a cursor that Reset, Next and Current share, which is why the walking checks depend on
// their order, while reads go by index. The last two tests need no pack: they check how extensions
// map to resource types.
const uint32_t kPng = ExtensionHash(".png");
const uint32_t kWav = ExtensionHash(".wav");

std::vector<PackItem> ThreeItems() {
    return {{{1, 2, 3}, kPng, "first"}, {{4, 5, 6}, kWav, "second!"}, {{7, 8, 9}, kPng, "3rd"}};
}

class PackFileTest : public TempDirTest {
protected:
    std::string WritePack(const std::string& name, const std::string& bytes) {
        WriteNative(name, bytes);
        return m_dir + name;
    }
};

// The same checks over a pack on disk and one in memory.
void ExpectWalkAndReads(PackFile& pack) {
    // A failed ASSERT leaves this helper, not the test that called it, so the lines after the call
    // still run.
    ASSERT_TRUE(pack.IsOpen());
    ASSERT_EQ(pack.EntryCount(), 3u);
    PackDirEntry e;
    pack.Reset();
    pack.Current(&e);
    EXPECT_EQ(e.key.rs, 1u);
    // A hash of 0 matches an entry of any type, so these calls step from 0 to 1 to 2 whatever the
    // extensions are.
    EXPECT_EQ(pack.Next(0), 1);
    pack.Current(&e);
    EXPECT_EQ(e.key.rs, 4u);
    EXPECT_EQ(e.length, 7u);
    EXPECT_EQ(pack.Next(0), 1);
    pack.Current(&e);
    EXPECT_EQ(e.key.rs, 7u);
    EXPECT_EQ(pack.Next(0), 0);  // already on the last entry
    pack.Current(&e);
    EXPECT_EQ(e.key.rs, 7u);

    // Searching by extension from entry 0 skips the sound and stops at the next picture; with no
    // further match the cursor stays on the last entry.
    pack.Reset();
    EXPECT_EQ(pack.Next(kPng), 1);
    pack.Current(&e);
    EXPECT_EQ(e.key.rs, 7u);
    pack.Reset();
    EXPECT_EQ(pack.Next(ExtensionHash(".ogg")), 0);
    pack.Current(&e);
    EXPECT_EQ(e.key.rs, 7u);

    // Seven letters and the terminator fill the buffer; finding them intact below shows that a
    // refused read writes nothing.
    char buf[8] = "xxxxxxx";
    EXPECT_EQ(pack.ReadInto(1, reinterpret_cast<uint8_t*>(buf), 6), 0);  // one byte short
    EXPECT_STREQ(buf, "xxxxxxx");
    EXPECT_EQ(pack.ReadInto(1, reinterpret_cast<uint8_t*>(buf), 7), 1);
    EXPECT_EQ(std::string(buf, 7), "second!");
    // Eight bytes would be room enough, so it is the index 3, one past the last, that is refused.
    EXPECT_EQ(pack.ReadInto(3, reinterpret_cast<uint8_t*>(buf), 8), 0);
    auto bytes = pack.ReadNew(2);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "3rd");
    EXPECT_FALSE(pack.ReadNew(3));  // the index is checked
}

TEST_F(PackFileTest, FileWalkSearchAndRead) {
    const std::string path = WritePack("a.pnr", BuildPack(ThreeItems()));
    PackFile pack(path);
    ExpectWalkAndReads(pack);
    std::string backslashes = path;
    std::replace(backslashes.begin(), backslashes.end(), '/', '\\');
    EXPECT_EQ(pack.Path(), backslashes);  // kept with '\' separators
    PackFile backslashed(backslashes);
    EXPECT_EQ(backslashed.EntryCount(), 3u);
}

TEST_F(PackFileTest, MemoryWalkSearchAndRead) {
    const std::string bytes = BuildPack(ThreeItems());
    MemoryPack pack(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ExpectWalkAndReads(pack);
    MemoryPack none(nullptr, 1000);
    EXPECT_FALSE(none.IsOpen());
    EXPECT_EQ(none.EntryCount(), 0u);
    MemoryPack cut(reinterpret_cast<const uint8_t*>(bytes.data()), kPackHeaderSize + 40);
    EXPECT_FALSE(cut.IsOpen());  // the directory runs past the block's length
}

TEST_F(PackFileTest, MissingOrShortFilesDoNotOpen) {
    PackFile missing(m_dir + "none.pnr");
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.Path(), "");
    EXPECT_FALSE(missing.ReadNew(0));
    PackFile tiny(WritePack("tiny.pnr", std::string(100, '\0')));
    EXPECT_FALSE(tiny.IsOpen());
    std::string pack = BuildPack(ThreeItems());
    // Both counts are raised, because a larger entry count alone is cut to what the directory
    // holds, as 9 becomes 3 in CountsDisagreeingOrZero.
    PokePack32(pack, kPackDirLengthOffset, 1000);  // a directory longer than the file
    PokePack32(pack, kPackEntryCountOffset, 1000);
    PackFile longDir(WritePack("long.pnr", pack));
    EXPECT_FALSE(longDir.IsOpen());
}

TEST_F(PackFileTest, EntriesOutsideThePackAreRefused) {
    std::string pack = BuildPack(ThreeItems());
    const size_t second = kPackHeaderSize + kPackDirEntrySize;
    // The offset sits 12 bytes into an entry and the length 16. Added in 32 bits, an offset of
    // 1000 and this length would wrap to 984 and look as if they lay inside the pack.
    PokePack32(pack, second + 16, 0xFFFFFFF0u);                     // length far past the end
    PokePack32(pack, kPackHeaderSize + 12, uint32_t(pack.size()));  // first: offset at the end
    // With length 1 the first entry needs one byte beyond the end.
    PokePack32(pack, kPackHeaderSize + 16, 1);
    const std::string path = WritePack("bad.pnr", pack);
    for (int memory = 0; memory < 2; ++memory) {
        std::unique_ptr<PackFile> p;
        if (memory) {
            p = std::make_unique<MemoryPack>(reinterpret_cast<const uint8_t*>(pack.data()),
                                             pack.size());
        } else {
            p = std::make_unique<PackFile>(path);
        }
        ASSERT_TRUE(p->IsOpen());
        EXPECT_EQ(p->EntryCount(), 1u);
        EXPECT_EQ(p->RefusedEntries(), 2u);
        // The surviving third item is now index 0: refused entries leave no gap in the numbering.
        EXPECT_EQ(p->Entry(0)->key.rs, 7u);
    }
}

TEST_F(PackFileTest, CountsDisagreeingOrZero) {
    std::string pack = BuildPack(ThreeItems());
    PokePack32(pack, kPackEntryCountOffset, 9);  // more counted than present: take the present
    EXPECT_EQ(PackFile(WritePack("more.pnr", pack)).EntryCount(), 3u);
    PokePack32(pack, kPackEntryCountOffset, 2);
    EXPECT_EQ(PackFile(WritePack("fewer.pnr", pack)).EntryCount(), 2u);
    PokePack32(pack, kPackEntryCountOffset, 0);
    PackFile empty(WritePack("zero.pnr", pack));
    EXPECT_TRUE(empty.IsOpen());
    EXPECT_EQ(empty.Next(0), 0);
    PackDirEntry e;
    // A value that Current must overwrite: on an empty pack it clears the entry rather than
    // leaving it as it was.
    e.offset = 77;
    empty.Current(&e);
    EXPECT_EQ(e.offset, 0u);
}

TEST_F(PackFileTest, AShortReadLeavesNoGarbage) {
    const std::string bytes = BuildPack(ThreeItems());
    const std::string path = WritePack("s.pnr", bytes);
    PackFile pack(path);
    ASSERT_EQ(pack.EntryCount(), 3u);
    // The cut comes after opening, so the directory was checked against the full size. It takes
    // two of the three bytes of the last entry, and one is left to read.
    ASSERT_EQ(::truncate((m_dir + "s.pnr").c_str(), off_t(bytes.size() - 2)), 0);
    uint8_t buf[3] = {9, 9, 9};
    EXPECT_EQ(pack.ReadInto(2, buf, 3), 0);
    EXPECT_EQ(buf[0] | buf[1] | buf[2], 0);
    EXPECT_FALSE(pack.ReadNew(2));
    EXPECT_TRUE(pack.ReadNew(1));  // entries still in the file read as before
}

TEST(ResourceNames, ClassifyAppendsTheTypeSuffix) {
    // The result is 1 when the extension is a known one and its type suffix is appended, and 0
    // when the extension is appended unchanged, as for .dat, the empty one and .PNG, which shows
    // that case matters.
    struct Case {
        const char* ext;
        const char* name;
        int result;
    } cases[] = {
        {".jpeg", "logo.imge", 1},   {".pps", "logo.imge", 1},
        {".wbmp", "logo.imge", 1},   {".mid", "logo.sound", 1},
        {".sound", "logo.sound", 1}, {".doc", "logo.text", 1},
        {".pni", "logo.ini", 1},     {".rmvb", "logo.vedio", 1},
        {".lua", "logo.script", 1},  {".flv", "logo.flash", 1},
        {".cgi", "logo.http", 1},    {".dat", "logo.dat", 0},
        {".PNG", "logo.PNG", 0},     {"", "logo", 0},
    };
    for (const Case& c : cases) {
        std::string name = "logo";
        EXPECT_EQ(ClassifyResourceName(name, c.ext), c.result) << c.ext;
        EXPECT_EQ(name, c.name);
    }
}

TEST(ResourceNames, TypeOfExtensionHashes) {
    EXPECT_EQ(ResourceTypeOf(ExtensionHash(".mid")), ExtensionHash(".sound"));
    EXPECT_EQ(ResourceTypeOf(ExtensionHash(".png")), ExtensionHash(".imge"));
    EXPECT_EQ(ResourceTypeOf(ExtensionHash(".cgi")), ExtensionHash(".http"));
    // These extensions map to themselves. Note .pni: its hash stays as it is here, while
    // ClassifyResourceName appends .ini for it.
    for (const char* same : {".txt", ".ini", ".pni", ".sound", ".dat"})
        EXPECT_EQ(ResourceTypeOf(ExtensionHash(same)), ExtensionHash(same)) << same;
}

}  // namespace
