// The resource module over real files and packs in a temporary program folder: naming,
// replacement rules, reading on first use, removal, damaged packs and the failure notices.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <string>

#include "engine/engine_messages.h"
#include "engine/game_core.h"
#include "engine/resource_module.h"
#include "platform/clock.h"
#include "tests/engine/pack_fixture.h"
#include "tests/temp_dir.h"

namespace {

ResourceKey KeyOf(const char* name) {
    return MakeResourceKey(name);
}

std::string DataOf(ResourceModule& m, const char* name) {
    ResourceEntry* e = m.GetResource(KeyOf(name));
    if (!e) return "<none>";
    return std::string(reinterpret_cast<const char*>(e->data.get()), e->length);
}

int OpenDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

class ResourceModuleTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        m_clock.Install();  // local time 2016-12-26: the daily log is Game20161226.log
        UseAsProgramDir();
    }
    void TearDown() override {
        m_clock.Uninstall();
        TempDirTest::TearDown();
    }
    std::string DailyLogText() { return ReadNative("Game20161226.log"); }
    // A pack with a.imge, b.sound and c.text.
    std::string StandardPack() {
        return BuildPack({{KeyOf("a.imge"), ExtensionHash(".png"), "packed-a"},
                          {KeyOf("b.sound"), ExtensionHash(".wav"), "packed-b"},
                          {KeyOf("c.text"), ExtensionHash(".txt"), "packed-c"}});
    }

    plat::FakeClock m_clock{1000};
    ResourceModule m_res;
};

TEST_F(ResourceModuleTest, IdentityAndMessages) {
    EXPECT_EQ(m_res.GetID(), MOD_RESOURCE);
    EXPECT_STREQ(m_res.GetName(), "ResourceModule");
    EXPECT_EQ(m_res.GetQueueLimit(), 8192);
    EXPECT_EQ(m_res.Init(), 1);
    WriteNative("x.png", "xx");
    const std::string present = m_dir + "x.png";
    const std::string missing = m_dir + "nothing.png";
    EXPECT_EQ(m_res.OnMessage(MSG_RES_ADD_FILE, intptr_t(present.c_str()), 0), 0);
    EXPECT_TRUE(m_res.HasResource(KeyOf("x.imge")));
    EXPECT_EQ(m_res.OnMessage(MSG_RES_ADD_FILE, intptr_t(missing.c_str()), 0), 0);
    EXPECT_EQ(m_res.OnMessage(MSG_RES_ADD_FOLDER, intptr_t(m_native.c_str()), 0), 1);
    EXPECT_EQ(m_res.OnMessage(9999, 0, 0), RESULT_OK);

    const std::string pack = StandardPack();
    WriteNative("p.pnr", pack);
    const std::string packPath = m_dir + "p.pnr";
    EXPECT_EQ(m_res.OnMessage(MSG_RES_LOAD_PACK, intptr_t(packPath.c_str()), 0), 3);
    // A memory pack travels with its length in the extra word.
    EXPECT_EQ(
        m_res.OnMessage(MSG_RES_LOAD_MEMORY_PACK, intptr_t(pack.data()), intptr_t(pack.size())), 3);
    EXPECT_EQ(m_res.OnMessage(MSG_RES_ADD_FILE, 0, 0), 0);  // no path at all
}

TEST_F(ResourceModuleTest, FolderRegistersItsFilesOnly) {
    ASSERT_TRUE(plat::CreateDirectoryTree(m_dir + "skins/a/sub"));
    WriteNative("skins/a/btnThrow.PNG", "throw");
    WriteNative("skins/a/bg.jpg", "bg");
    WriteNative("skins/a/sub/deep.png", "deep");
    EXPECT_EQ(m_res.AddFolder(m_native + "\\skins\\a"), 2);
    EXPECT_TRUE(m_res.HasResource(KeyOf("btnThrow.imge")));  // title in its own case
    EXPECT_TRUE(m_res.HasResource(KeyOf("bg.imge")));
    EXPECT_FALSE(m_res.HasResource(KeyOf("deep.imge")));
    EXPECT_EQ(m_res.ResourceCount(), 2u);
    EXPECT_EQ(DataOf(m_res, "btnThrow.imge"), "throw");
}

TEST_F(ResourceModuleTest, LooseFilesReplaceAndAreReadOnceWithATrailingZero) {
    WriteNative("a.png", "0123456789");
    WriteNative("a.bmp", "bmp!");
    const ResourceKey k = m_res.AddFile(m_dir + "a.png");
    EXPECT_TRUE(k == KeyOf("a.imge"));
    ResourceEntry* e = m_res.GetResource(k);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->length, 10u);
    EXPECT_EQ(e->source, uint32_t(RES_SOURCE_LOOSE));
    EXPECT_EQ(e->extensionHash, ExtensionHash(".png"));
    EXPECT_EQ(e->typeHash, ExtensionHash(".imge"));
    const uint8_t* data = m_res.GetResourceData(k);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[10], 0);
    EXPECT_EQ(m_res.GetResourceData(k), data);  // kept, not read again

    m_res.AddFile(m_dir + "a.bmp");  // the same resource name: replaces
    EXPECT_EQ(m_res.ResourceCount(), 1u);
    EXPECT_EQ(DataOf(m_res, "a.imge"), "bmp!");

    const ResourceKey named = m_res.AddFile(m_dir + "a.png", "other");
    EXPECT_TRUE(named == KeyOf("other.imge"));
    EXPECT_TRUE((m_res.AddFile(m_dir + "missing.png") == ResourceKey{}));
    EXPECT_TRUE((m_res.AddFile("") == ResourceKey{}));
}

TEST_F(ResourceModuleTest, LooseFilesHoldNoDescriptorsAndAreReadWhenAsked) {
    ASSERT_TRUE(plat::CreateDirectory(m_dir + "many"));
    for (int i = 0; i < 40; ++i) WriteNative("many/f" + std::to_string(i) + ".png", "v1");
    const int before = OpenDescriptors();
    EXPECT_EQ(m_res.AddFolder(m_dir + "many"), 40);
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(m_res.OpenFileCount(), 0u);
    WriteNative("many/f3.png", "v2 newer");  // changed before its first read
    EXPECT_EQ(DataOf(m_res, "f3.imge"), "v2 newer");
    ASSERT_EQ(::unlink((m_dir + "many/f4.png").c_str()), 0);
    EXPECT_EQ(m_res.GetResourceData(KeyOf("f4.imge")), nullptr);
    EXPECT_TRUE(m_res.HasResource(KeyOf("f4.imge")));
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(ResourceModuleTest, PacksNeverReplaceButLooseFilesReplacePackedOnes) {
    WriteNative("a.png", "loose-a");
    m_res.AddFile(m_dir + "a.png");
    WriteNative("p.pnr", StandardPack());
    EXPECT_EQ(m_res.LoadPack(m_dir + "p.pnr"), 3);
    EXPECT_EQ(m_res.OpenFileCount(), 1u);  // one handle for the whole pack
    EXPECT_EQ(DataOf(m_res, "a.imge"), "loose-a");
    EXPECT_EQ(DataOf(m_res, "b.sound"), "packed-b");
    ResourceEntry* b = m_res.GetResource(KeyOf("b.sound"));
    EXPECT_EQ(b->source, uint32_t(RES_SOURCE_PACK));
    EXPECT_EQ(b->data[b->length], 0);

    WriteNative("c.txt", "loose-c");
    m_res.AddFile(m_dir + "c.txt");  // a loose file replaces the packed entry
    EXPECT_EQ(DataOf(m_res, "c.text"), "loose-c");
    EXPECT_EQ(m_res.LoadPack(m_dir + "p.pnr"), 3);  // and a second load of the pack does not
    EXPECT_EQ(DataOf(m_res, "c.text"), "loose-c");
}

TEST_F(ResourceModuleTest, RemovingAPackEntryKeepsThePackReadable) {
    WriteNative("p.pnr", StandardPack());
    ASSERT_EQ(m_res.LoadPack(m_dir + "p.pnr"), 3);
    EXPECT_EQ(DataOf(m_res, "a.imge"), "packed-a");
    m_res.RemoveResource(KeyOf("a.imge"));
    EXPECT_FALSE(m_res.HasResource(KeyOf("a.imge")));
    EXPECT_EQ(m_res.GetResourceData(KeyOf("a.imge")), nullptr);
    EXPECT_EQ(m_res.OpenFileCount(), 1u);
    EXPECT_EQ(DataOf(m_res, "b.sound"), "packed-b");
    m_res.RemoveByName("folder\\b.WAV");  // title plus the suffix of the lower-cased extension
    EXPECT_FALSE(m_res.HasResource(KeyOf("b.sound")));
    m_res.RemoveResource(KeyOf("never.imge"));

    // After Release the handle is gone: entries not yet read give nothing, and do not crash.
    EXPECT_EQ(m_res.Release(), 1);
    EXPECT_EQ(m_res.OpenFileCount(), 0u);
    EXPECT_EQ(m_res.GetResourceData(KeyOf("c.text")), nullptr);
}

TEST_F(ResourceModuleTest, ShortPackReadsGiveNothing) {
    const std::string pack = StandardPack();
    WriteNative("p.pnr", pack);
    ASSERT_EQ(m_res.LoadPack(m_dir + "p.pnr"), 3);
    ASSERT_EQ(::truncate((m_dir + "p.pnr").c_str(), off_t(pack.size() - 3)), 0);
    EXPECT_EQ(m_res.GetResourceData(KeyOf("c.text")), nullptr);
    EXPECT_EQ(m_res.GetResource(KeyOf("c.text")), nullptr);
    EXPECT_EQ(DataOf(m_res, "a.imge"), "packed-a");
}

TEST_F(ResourceModuleTest, MemoryPacksAreCopiedAndBoundedByTheirLength) {
    std::string pack = StandardPack();
    EXPECT_EQ(m_res.LoadPackFromMemory(reinterpret_cast<const uint8_t*>(pack.data()), pack.size()),
              3);
    pack.assign(pack.size(), 'Z');  // the caller's block is the caller's
    EXPECT_EQ(DataOf(m_res, "b.sound"), "packed-b");
    EXPECT_EQ(m_res.OpenFileCount(), 0u);

    ResourceModule other;
    const std::string cut = StandardPack();
    // The last entry lies past the length given: it is not registered.
    EXPECT_EQ(
        other.LoadPackFromMemory(reinterpret_cast<const uint8_t*>(cut.data()), cut.size() - 1), 2);
    EXPECT_FALSE(other.HasResource(KeyOf("c.text")));
}

TEST_F(ResourceModuleTest, MemoryResourcesAreOwned) {
    uint8_t* block = new uint8_t[3]{'a', 'b', 'c'};
    const ResourceKey k = m_res.AddMemoryResource("face\\logo.png", block, 3);
    EXPECT_TRUE(k == KeyOf("logo.imge"));
    EXPECT_EQ(m_res.GetResourceData(k), block);
    m_res.AddMemoryResource("logo.bmp", new uint8_t[1]{'z'}, 1);  // replaces; frees the first
    EXPECT_EQ(DataOf(m_res, "logo.imge"), "z");
}

TEST_F(ResourceModuleTest, MissingPacksAreLogged) {
    const std::string path = m_dir + "skins/none.pnr";
    EXPECT_EQ(m_res.OnMessage(MSG_RES_LOAD_PACK, intptr_t(path.c_str()), 0), 0);
    const std::string log = DailyLogText();
    EXPECT_NE(log.find("资源包" + path + "加载失败!"), std::string::npos) << log;
    EXPECT_EQ(m_res.LoadPackFromMemory(nullptr, 100), 0);
    EXPECT_NE(DailyLogText().find("资源包0加载失败!"), std::string::npos);
    const uint8_t junk[10] = {};
    EXPECT_EQ(m_res.LoadPackFromMemory(junk, sizeof junk), 0);
    char hex[32];
    std::snprintf(hex, sizeof hex, "%lx", static_cast<unsigned long>(uintptr_t(junk)));
    EXPECT_NE(DailyLogText().find("资源包" + std::string(hex) + "加载失败!"), std::string::npos);
}

// A stand-in for an error sink: takes the notices and frees their texts as the notice says.
class SinkModule : public EngineModule {
public:
    int GetID() const override { return MOD_ERROR_SINK; }
    const char* GetName() const override { return "Sink"; }
    int OnMessage(int32_t code, intptr_t param, intptr_t extra) override {
        if (code == MSG_NOTE_ERROR) {
            texts.push_back(reinterpret_cast<const char*>(param));
            if (extra) reinterpret_cast<NoticeTextRelease>(extra)(param);
        }
        return RESULT_OK;
    }
    void ReleaseMessage(const ModuleMessage& m) override {
        if (m.code == MSG_NOTE_ERROR && m.extra)
            reinterpret_cast<NoticeTextRelease>(m.extra)(m.param);
    }
    std::vector<std::string> texts;
};

TEST_F(ResourceModuleTest, FailureNoticeIsACopyTheSinkFrees) {
    GameCore core;
    auto* res = new ResourceModule;
    ASSERT_EQ(core.LoadModule(res, true, true), RESULT_OK);
    // Without a sink nothing is posted: the text would wait for a receiver that never comes.
    EXPECT_EQ(res->LoadPack("gone.pnr"), 0);
    EXPECT_EQ(core.PostedCount(), 0u);

    auto* sink = new SinkModule;
    ASSERT_EQ(core.LoadModule(sink, true, false), RESULT_OK);
    EXPECT_EQ(res->LoadPack("gone/again.pnr"), 0);
    EXPECT_EQ(core.PostedCount(), 1u);
    m_clock.Advance(20);
    core.Run();
    ASSERT_EQ(sink->texts.size(), 1u);
    EXPECT_EQ(sink->texts[0], "资源包gone/again.pnr加载失败!");

    // A notice still queued when the core goes away is freed through the sink (checked by the
    // leak checker of the sanitizer build).
    EXPECT_EQ(res->LoadPack("third.pnr"), 0);
}

}  // namespace
