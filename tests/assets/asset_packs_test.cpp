// The built packs against the client's needs: every name the table asks for is a manifest row,
// every row is in its pack and decodes to its size and frames, sounds are WAV files with
// samples, and the music is a MIDI file the player takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/generator/art_manifest.h"
#include "engine/midi_player.h"
#include "engine/picture_decoder.h"
#include "engine/picture_handle.h"
#include "engine/picture_record.h"
#include "engine/resource_key.h"
#include "engine/resource_module.h"
#include "platform/text.h"
#include "tests/support/owned_picture.h"
#include "tests/support/queued_midi_stream.h"

namespace {

// UTF-8 whatever the compiler does with plain literals.
std::string U8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

const char8_t* const kPacks[] = {
    u8"frame",          u8"common",      u8"cardmaster", u8"聊天框资源包", u8"pnface_pelpel",
    u8"pnfaces_pelpel", u8"FemaleSound", u8"MaleSound",  u8"大分辨率对应", u8"charge"};

struct Pack {
    ArtManifest manifest;
    std::unique_ptr<ResourceModule> res = std::make_unique<ResourceModule>();
};

// Every pack, its manifest read and its built file loaded, once for the whole suite.
std::map<std::string, Pack>& Packs() {
    static std::map<std::string, Pack> packs = [] {
        std::map<std::string, Pack> out;
        for (const char8_t* packName : kPacks) {
            const std::string name = U8(packName);
            Pack& p = out[name];
            std::string error;
            EXPECT_TRUE(ReadArtManifest(std::string(QSJP_ASSETS_DIR) + "/" + name + ".manifest",
                                        p.manifest, error))
                << error;
            EXPECT_EQ(
                p.res->LoadPack(plat::Utf8ToGbk(std::string(QSJP_SKINS_DIR) + "/" + name + ".pnr")),
                int(p.manifest.rows.size()))
                << name;
        }
        return out;
    }();
    return packs;
}

ResourceEntry* Find(Pack& p, const ManifestRow& row) {
    return p.res->GetResource(
        MakeResourceKey(plat::Utf8ToGbk(row.name) + (row.IsSound()        ? ".sound"
                                                     : row.kind == "text" ? ".text"
                                                                          : ".imge")));
}

TEST(AssetPacks, EveryNameTheTableLoadsIsARow) {
    const std::vector<std::string> names = {
        U8(u8"牌正面71x96"), U8(u8"牌正面50x68"), U8(u8"牌正面82x110"), U8(u8"牌正面98x132"),
        U8(u8"牌背面71x96"), U8(u8"牌背面50x68"), U8(u8"牌背面82x110"), U8(u8"牌背面98x132"),
        "bit_BkgPattern", "logo", "slogan", U8(u8"过牌提示"), "waitsolo", U8(u8"游戏信息框"),
        U8(u8"比赛信息框"), U8(u8"str_基础分"), U8(u8"str_翻牌"), U8(u8"牌角"), U8(u8"基础银"),
        U8(u8"通知栏"), "btn_StartGame", "btn_Sort1", "btn_Sort2", "btn_Sort3", "btn_SortBomb",
        "btn_SortBig", "btn_SortSmall", "btn_SortType", "btn_AutoPlay", "btn_CancelAutoPlay",
        "btn_CheckResult", "btn_AskCardView", "btn_redcross", "btn_popmenu", "btn_gameset_ok",
        "btn_gameset_cancel", "btnThrow", "btnPass", "btnRemaind", "btnReMaind", U8(u8"理牌"),
        U8(u8"理牌无效"), U8(u8"恢复"), U8(u8"语音"), U8(u8"自动设银"), U8(u8"分享按钮"),
        U8(u8"兑换活动按钮"), U8(u8"确定按钮"), U8(u8"去高级房"), U8(u8"结算框关闭"),
        U8(u8"我知道了"), U8(u8"领取任务奖励按钮"), U8(u8"签到按钮"), U8(u8"充值按钮"),
        U8(u8"公告按钮"), U8(u8"排行榜按钮"), U8(u8"复选框"), "digiti_Clock", "digit_Pen",
        "digit_Pen2", "digit_restcard", "digit_basescore", "digit_ticket", "ScoreDigit",
        "ScoreDigitMatch", U8(u8"奖励数字"), U8(u8"任务奖品数量"), "word_zhang", U8(u8"str_分"),
        "ScoreUnite", "ScoreUniteMatch", U8(u8"基础银_两"), "PlayerBoardSmall", "MyPlayerBoard",
        "Player_MatchScore", "bit_Duan", U8(u8"等级数字"), U8(u8"等级图标小"), U8(u8"等级图标大"),
        U8(u8"进度条"), "animation_Ready", "animation_AutoPlay", "animation_AutoPlay12",
        "animation_Offline", U8(u8"文字_不出"), U8(u8"提示字"), "sunzi", "bomb", "feiji",
        U8(u8"报单"), U8(u8"先出牌"), U8(u8"全关加倍"), U8(u8"全关"), U8(u8"结算框胜利"),
        U8(u8"结算框失败"), "bit_gamesetboard", U8(u8"任务面板"), U8(u8"任务银子"),
        U8(u8"任务经验"), U8(u8"任务按钮完成效果"), U8(u8"任务完成提示气泡"), U8(u8"按钮面板"),
        U8(u8"公告框提醒"), U8(u8"升级说明框"), U8(u8"头像升级动画"), U8(u8"升级动画"),
        U8(u8"等级说明框"), U8(u8"公告框"), U8(u8"排行榜前三通知"), U8(u8"加银子"), U8(u8"加经验"),
        U8(u8"jian银子"), U8(u8"炸弹"), "aniGetTickets01", "aniGetTickets02", "aniGetTickets03",
        // the larger art
        U8(u8"放大版_时钟数字"), U8(u8"放大版_数字_牌数"), U8(u8"放大版_基础分数"),
        U8(u8"放大版_word_zhang"), U8(u8"放大版_基础银_两"), U8(u8"放大版_文字_分"),
        U8(u8"放大版_文字_基础分"), U8(u8"放大版_文字_基础银"), U8(u8"放大版_不出"),
        U8(u8"放大版_animation_Ready"), U8(u8"放大版_没有牌能大过上家"), U8(u8"大分辨率按钮面板"),
        U8(u8"大分辨率签到按钮"), U8(u8"大分辨率充值按钮"), U8(u8"大分辨率公告按钮"),
        U8(u8"大分辨率排行榜按钮"), U8(u8"大分辨率公告提醒"),
        // card counter, chat, faces, frame
        "bit_cardmaster", "bit_cardmaster_player", "bit_cardmaster_small", "bit_cardmaster_shape",
        "bit_cardrank", "btn_Cardmaster", "chat", "X", U8(u8"pnf微笑"), U8(u8"pnf抱歉"),
        U8(u8"pnf打牌"), U8(u8"pnf财神"), U8(u8"等级说明按钮"),
        // the side panel's chat box, input bar and side buttons
        "SystemChatBox1", "SystemChatBox2", "SystemInputBar", "InputBoxBkg", "btnQuickChat",
        "btnSendChat", "btnFace", U8(u8"kq清屏按钮"), U8(u8"kq截屏按钮"), U8(u8"kq投诉按钮"),
        U8(u8"kq保险箱按钮"),
        // charge, QR-code, ranking and sign-in panels
        "plCharge", "bitPayMoney0", "bitPayMoney7", "bitToSilver", "btnChargeClose",
        "btnErwmCharge", "btnWebCharge", U8(u8"手机二维码_按钮"), U8(u8"手机二维码_右上角"),
        U8(u8"手机二维码_关闭"), U8(u8"排行榜框"), U8(u8"总等级排行"), U8(u8"上周等级排行"),
        U8(u8"签到奖励框"), U8(u8"奖品数值"), U8(u8"登录天数大"), U8(u8"登录天数小"),
        U8(u8"已领取"), U8(u8"领取签到按钮"),
        // sounds and music
        "SndTouchButton", "SndHitButton", "SndHi", "Snd_HitCard", "Snd_DealCard", "Snd_DealOver",
        "Snd_Throw", "Snd_Bomb", "Snd_Bomb4", "Snd_Bomb5", "Snd_Bomb6", "Snd_Bomb78", "Snd_4King",
        "Snd_Pass", "Snd_feiji", "Snd_win", "Snd_lose", "Snd_kanpai", "Snd_WinScore", "snd_sort",
        "snd_ArrageTable", "alertOnlyOne", U8(u8"全关加倍音效"), "default", "snd_dang", "Snd_msg",
        "snd_msg",
        // voices, both variants of each
        U8(u8"woman-哈哈，我赢了"), U8(u8"man-出完收工了"), U8(u8"woman-要不起"),
        U8(u8"man-报单报单了"), U8(u8"woman-不好意思，我先出"), "woman-10", "man-a", "woman-1010",
        "man-aa", "woman-D31", U8(u8"man-飞机带翅膀"), U8(u8"woman-大你"), U8(u8"man-炸弹"),
        U8(u8"woman-chat-牌好心情就好！"),
        U8(u8"man-chat-还能不能愉快的打牌了！这手气怎么这么差！")};
    for (const std::string& name : names) {
        int rows = 0;
        for (auto& [pack, p] : Packs()) rows += p.manifest.Find(name) != nullptr;
        EXPECT_EQ(rows, 1) << name;
    }
    // A name has one row in all the packs: the client finds the first pack's otherwise.
    std::map<std::string, std::string> owner;
    for (auto& [pack, p] : Packs())
        for (const ManifestRow& row : p.manifest.rows)
            EXPECT_TRUE(owner.emplace(row.name, pack).second)
                << row.name << " in " << pack << " and " << owner[row.name];
    // Voices are made for the ids the table voices (0..51): no joker names.
    for (auto& [pack, p] : Packs()) {
        EXPECT_EQ(p.manifest.Find("woman-Joke_s"), nullptr);
        EXPECT_EQ(p.manifest.Find("man-Joke"), nullptr);
    }
}

TEST(AssetPacks, EveryRowIsInItsPackWithItsSizeAndFrames) {
    for (auto& [pack, p] : Packs()) {
        for (const ManifestRow& row : p.manifest.rows) {
            ResourceEntry* e = Find(p, row);
            ASSERT_NE(e, nullptr) << pack << ": " << row.name;
            if (row.IsSound() || row.kind == "text") continue;
            OwnedPicture pic;
            ASSERT_EQ(DecodePicture(e->data.get(), e->length, e->extensionHash, &pic), 1)
                << row.name;
            EXPECT_EQ(pic.width, row.width) << row.name;
            EXPECT_EQ(pic.height, row.height) << row.name;
            EXPECT_EQ(pic.frameCount, row.frames) << row.name;
            if (row.frames > 1) {
                EXPECT_EQ(pic.delays[row.frames - 1], row.delay) << row.name;
            }
        }
    }
}

// True when every point of the rectangle's edge, one pixel in, is the cream body of the
// picture's frame: opaque, light and not the red of a title band.
bool BodyAround(const OwnedPicture& pic, int frame, int x0, int y0, int x1, int y1) {
    auto body = [&](int x, int y) {
        const int64_t at = PicturePixelOffset(pic, frame, x, y);
        if (at < 0) return false;
        const uint8_t* p = pic.pixels + at;  // B, G, R, A
        return p[3] == 255 && p[2] > 0xf0 && p[1] > 0xd0;
    };
    for (int x = x0 + 1; x < x1 - 1; ++x)
        if (!body(x, y0 + 1) || !body(x, y1 - 2)) return false;
    for (int y = y0 + 1; y < y1 - 1; ++y)
        if (!body(x0 + 1, y) || !body(x1 - 2, y)) return false;
    return true;
}

TEST(AssetPacks, BubblesAndTheLevelUpBoxLeaveTheirTextAreasOnTheirBodies) {
    auto picture = [](const char8_t* pack, const std::string& name, OwnedPicture* pic) {
        Pack& p = Packs().at(U8(pack));
        const ManifestRow* row = p.manifest.Find(name);
        ASSERT_NE(row, nullptr) << name;
        ResourceEntry* e = Find(p, *row);
        ASSERT_NE(e, nullptr) << name;
        ASSERT_EQ(DecodePicture(e->data.get(), e->length, e->extensionHash, pic), 1) << name;
    };
    // The table view writes a seat's bubble into 160 x 80 pixels, 12 in from the left and 20
    // down (45 for the left seat's frame 1).
    OwnedPicture chat;
    picture(u8"聊天框资源包", "chat", &chat);
    for (int frame = 0; frame < 3; ++frame) {
        const int top = frame == 1 ? 45 : 20;
        EXPECT_TRUE(BodyAround(chat, frame, 12, top, 172, top + 80)) << frame;
    }
    // The level-up box's two lines: 139 x 60 centred 40 below the top, clear of the title.
    OwnedPicture box;
    picture(u8"common", U8(u8"升级说明框"), &box);
    const int left = (box.width - 139) / 2;
    EXPECT_TRUE(BodyAround(box, 0, left, 10, left + 139, 70));
}

// The frame paints the cloth, its halo and corners and the logo into the back buffer; the
// table view's own pattern lies over all of them, so it must let them through.
TEST(AssetPacks, TheTableViewsPatternLetsTheClothAndTheLogoUnderItShow) {
    Pack& common = Packs().at("common");
    const ManifestRow* row = common.manifest.Find("bit_BkgPattern");
    ASSERT_NE(row, nullptr);
    ResourceEntry* e = Find(common, *row);
    ASSERT_NE(e, nullptr);
    OwnedPicture pic;
    ASSERT_EQ(DecodePicture(e->data.get(), e->length, e->extensionHash, &pic), 1);
    PictureView view;
    view.record = &pic;
    view.width = pic.width;
    view.height = pic.height;
    PictureHandle handle;
    handle.SetView(&view);
    int most = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) most = std::max(most, handle.GetAlpha(x, y));
    EXPECT_GT(most, 0);   // the weave is there
    EXPECT_LE(most, 24);  // and never hides what lies under it
}

TEST(AssetPacks, EveryFaceOfTheEmoticonIndexHasItsPictures) {
    Pack& faces = Packs().at("pnfaces_pelpel");
    const ManifestRow* index = faces.manifest.Find(U8(u8"表情索引"));
    ASSERT_NE(index, nullptr);
    ResourceEntry* e = Find(faces, *index);
    ASSERT_NE(e, nullptr);
    const std::string gbk(reinterpret_cast<const char*>(e->data.get()), e->length);
    int count = 0;
    for (size_t from = 0; from < gbk.size(); ++count) {
        const size_t bar = std::min(gbk.find('|', from), gbk.size());
        const std::string entry = gbk.substr(from, bar - from);
        const std::string name = plat::GbkToUtf8(entry.substr(0, entry.find('=')));
        EXPECT_EQ(plat::Utf8ToGbk(name).size(), 4u) << name;  // '#' + name: the five-byte code
        int rows = 0;
        for (auto& [pack, p] : Packs())
            rows += (p.manifest.Find("pnfs" + name) != nullptr) +
                    (p.manifest.Find("pnf" + name) != nullptr);
        EXPECT_EQ(rows, 2) << name;
        from = bar + 1;
    }
    EXPECT_GE(count, 3);
}

TEST(AssetPacks, SoundsAreWavFilesWithSamples) {
    int sounds = 0;
    for (auto& [pack, p] : Packs()) {
        for (const ManifestRow& row : p.manifest.rows) {
            if (!row.IsSound() || row.kind == "midi") continue;
            ResourceEntry* e = Find(p, row);
            ASSERT_NE(e, nullptr) << row.name;
            const uint8_t* d = e->data.get();
            ASSERT_GT(e->length, 44u) << row.name;
            EXPECT_EQ(std::memcmp(d, "RIFF", 4), 0) << row.name;
            EXPECT_EQ(std::memcmp(d + 8, "WAVE", 4), 0) << row.name;
            // The data chunk, wherever it stands, holds samples and not only silence.
            bool samples = false;
            for (uint32_t at = 12; at + 8 <= e->length;) {
                const uint32_t len =
                    d[at + 4] | d[at + 5] << 8 | d[at + 6] << 16 | uint32_t(d[at + 7]) << 24;
                if (!std::memcmp(d + at, "data", 4)) {
                    for (uint32_t i = at + 8; i + 1 < e->length && i < at + 8 + len; i += 2)
                        samples = samples || (d[i] | d[i + 1] << 8) != 0;
                    break;
                }
                at += 8 + len + (len & 1);
            }
            EXPECT_TRUE(samples) << row.name;
            ++sounds;
        }
    }
    EXPECT_GE(sounds, 130);  // both voice packs and the effects were walked
    ResourceEntry* voice = Packs()["FemaleSound"].res->GetResource(
        MakeResourceKey(plat::Utf8ToGbk(U8(u8"woman-哈哈，我赢了")) + ".sound"));
    ASSERT_NE(voice, nullptr);
}

TEST(AssetPacks, TheMusicIsAMidiFileThePlayerTakes) {
    QueuedMidiStream* stream = nullptr;
    static QueuedMidiStream** s_stream;
    s_stream = &stream;
    plat::SetMidiStreamFactory([](plat::MidiStreamCallback cb, uintptr_t inst) {
        auto s = std::make_unique<QueuedMidiStream>(cb, inst);
        *s_stream = s.get();
        return std::unique_ptr<plat::MidiStream>(std::move(s));
    });
    Pack& common = Packs()["common"];
    ResourceEntry* e = common.res->GetResource(MakeResourceKey("default.sound"));
    ASSERT_NE(e, nullptr);
    {
        MidiPlayer player;
        ASSERT_EQ(player.Load({e->data.get(), e->data.get() + e->length}, 0), 1);
        ASSERT_NE(stream, nullptr);
        ASSERT_FALSE(stream->queue.empty());
        int notes = 0;
        for (const plat::MIDIEVENT& ev : stream->Peek(0))
            notes += plat::MevtEventType(ev.dwEvent) == plat::MEVT_SHORTMSG &&
                     (ev.dwEvent & 0xf0) == 0x90;
        EXPECT_GT(notes, 0);
    }
    plat::SetMidiStreamFactory(nullptr);
}

}  // namespace
