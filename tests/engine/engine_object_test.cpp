// Engine object services: guards without a core or a module, settings, resources, notices,
// creating, finding and removing objects, the system board lookups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/canvas_entity.h"
#include "engine/engine_messages.h"
#include "engine/engine_object.h"
#include "engine/gdi_paint_module.h"
#include "engine/input_module.h"
#include "engine/input_state.h"
#include "engine/music_module.h"
#include "engine/resource_key.h"
#include "engine/resource_module.h"
#include "engine/stock_entity_maker.h"
#include "object_fixture.h"
#include "platform/font.h"
#include "service_fixture.h"
#include "tests/engine/pack_fixture.h"
#include "tests/support/image_fixtures.h"

namespace {

using Svc = RecordingService;

// Most tests speak through m_svc, which the constructor registers with the object module so that
// its service calls can reach the core. The fixture keeps plain pointers and deletes none of the
// objects it hands to AddObject.
class EngineObjectTest : public ObjectTest {
protected:
    EngineObjectTest() {
        m_svc = new Svc;
        m_objects->AddObject(m_svc, nullptr);
    }
    // A second registered object, shown at (50, 50), that a test can remove, focus or send events
    // to while m_svc goes on making the calls.
    Svc* AddSvc() {
        auto* s = new Svc;
        m_objects->AddObject(s, nullptr);
        s->SetSize(10, 10);
        s->MoveTo(50, 50);
        s->Show();
        s->Invalidate();
        return s;
    }
    Svc* m_svc = nullptr;
};

// The object is never added to an object module, so each call must take its guard path. Getters
// give a neutral value: null, zero or false, and -2 for an integer setting. The settings test
// below reads -1 for setting 12 with a core, so the two answers can be told apart.
TEST(EngineObjectAlone, EveryServiceAnswersZeroWithoutACore) {
    Svc loose;
    EXPECT_EQ(loose.GetObjectModule(), nullptr);
    EXPECT_EQ(loose.GetResourceModule(), nullptr);
    EXPECT_EQ(loose.GetIntSetting(3), -2);
    EXPECT_EQ(loose.GetStringSetting(22), nullptr);
    loose.SetIntSetting(3, 1);
    loose.SetStringSetting(22, "x");
    EXPECT_EQ(loose.GetTime(), 0u);
    // The rectangle starts with non-zero sides so that the comparison with an empty one shows it
    // was cleared. The returned pointer must be the caller's own, so that calls can be chained
    // even without a core.
    plat::RECT view{1, 2, 3, 4};
    EXPECT_EQ(loose.GetViewRect(&view), &view);
    EXPECT_EQ(view, plat::RECT{});
    EXPECT_EQ(loose.AddResourceFile("/nonexistent", nullptr), 0);
    EXPECT_EQ(loose.AddResourceFolder("/tmp"), 0);
    EXPECT_EQ(loose.LoadResourcePack("/nonexistent"), 0);
    EXPECT_EQ(loose.LoadResourcePackMem("x", 1), 0);
    EXPECT_FALSE(loose.HasRes("a.imge"));
    EXPECT_EQ(loose.RedrawAll(), 0);
    EXPECT_EQ(loose.CreateEntity(), nullptr);
    EXPECT_EQ(loose.CreatePicture(nullptr), nullptr);
    EXPECT_EQ(loose.CreateCanvas(10, 10, 0xff00ff), nullptr);
    EXPECT_EQ(loose.FindObject("x"), nullptr);
    EXPECT_EQ(loose.GetObjectById(1), nullptr);
    EXPECT_EQ(loose.FindSystemBoard(), nullptr);
    // These two calls give no result to compare; the test requires that they return, and the check
    // of loose.events at the end that they sent nothing to the object itself.
    loose.HideSystemBoard();
    loose.SendNotice(1, 2);
    EntityBase other;
    other.Show();
    loose.RemoveObject(&other, true);  // hidden, but nothing can remove it later
    EXPECT_EQ(other.IsVisible(), 0);
    loose.RemoveObject(&other, false);
    PictureView picture;
    // A width of 5 makes the zeroing by GetRes visible, since a new view might hold 0 already.
    picture.width = 5;
    EXPECT_EQ(loose.GetViewWidth(), 0);
    EXPECT_EQ(loose.GetRes(&picture, "card", 0)->width, 0);  // zeroed, and logged
    EXPECT_EQ(loose.UnloadRes("card", true), 0);
    EXPECT_FALSE(loose.SaveResAsPps("card", "/nonexistent/card.pps"));
    EXPECT_EQ(loose.PaintPicture(&picture, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(loose.FillScreen(0), 0);
    EXPECT_EQ(loose.ShowSystemBoard("x", 1), nullptr);
    EXPECT_EQ(loose.ShowMessageBox("x", nullptr, nullptr, 0), nullptr);
    loose.ShowSystemNote(true);
    loose.LockCore();
    loose.UnlockCore();
    EXPECT_TRUE(loose.events.empty());
}

TEST_F(EngineObjectTest, SettingsClockAndViewComeFromTheCore) {
    EXPECT_EQ(m_svc->GetIntSetting(12), -1);
    // Each setting is written through the object and the integer is read back from the core, which
    // shows that the value is kept there and not in a copy inside the object.
    m_svc->SetIntSetting(50001, 7);
    EXPECT_EQ(m_core.GetIntSetting(50001), 7);
    m_svc->SetStringSetting(50002, "skin");
    EXPECT_STREQ(m_svc->GetStringSetting(50002), "skin");
    EXPECT_EQ(m_svc->GetTime(), m_core.Now());
    plat::RECT view;
    m_svc->GetViewRect(&view);
    EXPECT_EQ(view, (plat::RECT{0, 0, 800, 600}));
    EXPECT_EQ(m_svc->GetObjectModule(), m_objects);
    EXPECT_EQ(m_svc->RedrawAll(), 1);
    m_svc->LockCore();
    m_svc->UnlockCore();
}

TEST_F(EngineObjectTest, ResourceServicesAnswerZeroUntilTheModuleIsLoaded) {
    // mkdtemp writes the chosen name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char dirTemplate[] = "/tmp/svc_res_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is added. Its ten bytes are not a PNG image, and adding it still succeeds
    // below, so registering a file does not depend on decoding it.
    std::ofstream(dir + "/a.png") << "0123456789";

    EXPECT_EQ(m_svc->AddResourceFile((dir + "/a.png").c_str(), nullptr), 0);
    EXPECT_EQ(m_svc->AddResourceFolder(dir.c_str()), 0);
    EXPECT_FALSE(m_svc->HasRes("a.imge"));

    ASSERT_EQ(m_core.LoadModule(new ResourceModule, true, false), RESULT_OK);
    // The answer is the key of "a.imge" although the file is a.png: picture files are registered
    // under the engine's own extension. That is why HasRes is asked for "a.imge" afterwards.
    EXPECT_EQ(uint32_t(m_svc->AddResourceFile((dir + "/a.png").c_str(), nullptr)),
              MakeResourceKey("a.imge").rs);
    EXPECT_EQ(m_svc->AddResourceFile((dir + "/missing.png").c_str(), nullptr), 0);
    EXPECT_TRUE(m_svc->HasRes("a.imge"));
    EXPECT_FALSE(m_svc->HasRes("b.imge"));
    EXPECT_EQ(m_svc->AddResourceFolder(dir.c_str()), 1);
    // No fixed value is expected for a missing pack. The service must answer whatever the module
    // itself answers to the same message, so the check holds if the module's error value changes.
    EXPECT_EQ(m_svc->LoadResourcePack((dir + "/missing.pnr").c_str()),
              m_core.GetModule(MOD_RESOURCE)
                  ->OnMessage(MSG_RES_LOAD_PACK,
                              reinterpret_cast<intptr_t>((dir + "/missing.pnr").c_str()), 0));
    // rmdir removes a directory only when it is empty, so the file has to go first.
    std::remove((dir + "/a.png").c_str());
    rmdir(dir.c_str());
}

// The whole path of a picture: PNG bytes are packed in memory, the pack is loaded, GetRes fills a
// view from it, and the paint module draws that view on a surface whose pixels are then read.
TEST_F(EngineObjectTest, MemoryPacksAndPaintPictureWorkThroughRealModules) {
    ASSERT_EQ(m_core.LoadModule(new ResourceModule, true, false), RESULT_OK);
    auto* paint = new GdiPaintModule;
    ASSERT_EQ(m_core.LoadModule(paint, true, true), RESULT_OK);
    const image_fixtures::Bytes red(4 * 3, 0);
    std::vector<image_fixtures::Bytes> rows(4, red);
    // A row holds four pixels of three bytes, so setting bytes 0, 3, 6 and 9 to 255 leaves green
    // and blue at 0 and makes the row pure red.
    for (auto& row : rows)
        for (size_t i = 0; i < row.size(); i += 3) row[i] = 255;
    const image_fixtures::Bytes png = image_fixtures::WritePng(4, 4, PNG_COLOR_TYPE_RGB, rows);
    const std::string pack = BuildPack({{MakeResourceKey("card.imge"), ExtensionHash(".png"),
                                         std::string(png.begin(), png.end())}});
    EXPECT_EQ(m_svc->LoadResourcePackMem(pack.data(), pack.size()), 1);
    EXPECT_TRUE(m_svc->HasRes("card.imge"));

    paint->Resize(32, 32);
    paint->Clear(0);
    PictureView view;
    // The name is given without an extension, while the pack's single entry is keyed as
    // "card.imge"; the width of 4 shows that the lookup still found it. The assertion stops the
    // test before a view without a picture is painted.
    ASSERT_EQ(m_svc->GetRes(&view, "card", 0)->width, 4);
    EXPECT_EQ(m_svc->PaintPicture(&view, 10, 10, 4, 4, 0), 1);
    DrawTarget surface;
    paint->GetSurface(&surface);
    // The scan runs from 8 to 15, two pixels beyond the drawn box of 10 to 13 on each side, so a
    // picture that is shifted or too large fails as well as a missing one. The index assumes rows
    // of 32 pixels, the width given to Resize, and the mask drops the top byte.
    for (int y = 8; y < 16; ++y) {
        for (int x = 8; x < 16; ++x) {
            const bool inside = x >= 10 && x < 14 && y >= 10 && y < 14;
            EXPECT_EQ(surface.pixels[y * 32 + x] & 0xFFFFFF, inside ? 0xFF0000u : 0u)
                << x << "," << y;
        }
    }
}

TEST_F(EngineObjectTest, NoticesNeedBothTheTargetAndTheCodeSetting) {
    Svc* receiver = AddSvc();
    struct Case {
        int target, code;
        bool delivered;
    } cases[] = {
        {0, EVT_NOTICE2, false}, {receiver->GetId(), 0, false}, {receiver->GetId(), 123, true}};
    for (const Case& c : cases) {
        // Events of the previous case are dropped so that the count below belongs to this case
        // alone.
        receiver->events.clear();
        m_svc->SetIntSetting(CFG_NOTICE_TARGET, c.target);
        m_svc->SetIntSetting(CFG_NOTICE_EVENT, c.code);
        m_svc->SendNotice(5, 6);
        // This must be an assertion and not an expectation, because events[0] is read next and
        // would not exist if the delivery failed. In the delivered case the event's code is the
        // configured 123, and the two parameters come from SendNotice.
        ASSERT_EQ(receiver->events.size(), c.delivered ? 1u : 0u);
        if (c.delivered) {
            EXPECT_EQ(receiver->events[0].code, 123);
            EXPECT_EQ(receiver->events[0].param1, 5);
            EXPECT_EQ(receiver->events[0].param2, 6);
        }
    }
}

TEST_F(EngineObjectTest, CreatedObjectsAreRegisteredAndFoundAgain) {
    EntityBase* e = m_svc->CreateEntity();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->IsRegistered());
    e->SetName("thing");
    EXPECT_EQ(m_svc->FindObject("thing"), e);
    EXPECT_EQ(m_svc->GetObjectById(e->GetId()), e);
    EXPECT_EQ(m_svc->FindObject("nothing"), nullptr);
    // The object module makes the engine's own canvas entities.
    EXPECT_NE(m_svc->CreateCanvas(10, 10, 0xff00ff), nullptr);
}

TEST_F(EngineObjectTest, RemovalNowDeferredAndFromTheObjectsOwnHandler) {
    Svc* now = AddSvc();
    // The id is saved before the removal because the pointer may no longer be used afterwards; the
    // lookup by id then tells whether the object is gone.
    const int nowId = now->GetId();
    m_svc->RemoveObject(now, false);
    EXPECT_EQ(m_objects->GetObjectById(nowId), nullptr);

    Svc* later = AddSvc();
    const int laterId = later->GetId();
    m_svc->RemoveObject(later, true);
    EXPECT_EQ(later->IsVisible(), 0);
    EXPECT_EQ(m_objects->GetObjectById(laterId), later);
    Frame(30);  // the remove action steps and posts the removal
    Frame(30);
    EXPECT_EQ(m_objects->GetObjectById(laterId), nullptr);

    // Removing itself while handling its own event waits for the scheduler.
    Svc* self = AddSvc();
    const int selfId = self->GetId();
    // The handler asks for an immediate removal, but the object is still running its own code at
    // that moment. It must therefore be hidden at once, stay registered until its handler has
    // returned, and disappear in the later frames.
    self->onEvent = [self](const EventRecord&) { self->RemoveObject(self, false); };
    EventRecord e;
    MakeEventRecord(&e, selfId, 555, 0, 0);
    m_svc->SendEvent(&e);
    EXPECT_EQ(m_objects->GetObjectById(selfId), self);
    EXPECT_EQ(self->IsVisible(), 0);
    EXPECT_EQ(self->events.size(), 1u);
    Frame(30);
    Frame(30);
    EXPECT_EQ(m_objects->GetObjectById(selfId), nullptr);
    // A null object is accepted and ignored.
    m_svc->RemoveObject(nullptr, false);
}

TEST_F(EngineObjectTest, InputServicesReachTheInputModuleOnceItIsLoaded) {
    Svc* listener = AddSvc();
    EventRecord click;
    MakeEventRecord(&click, m_svc->GetId(), 321, 0, 0);
    InputState state;
    // A mark that shows whether the state was written: without the input module GetInputState
    // answers 0 and must leave the caller's structure as it was, so x is still 77.
    state.x = 77;
    EXPECT_EQ(m_svc->SetInputListener(listener->GetId()), 0);
    m_svc->BindListenerEvent(EVT_CLICK, &click);
    EXPECT_EQ(listener->FindEventBinding(EVT_CLICK), nullptr);
    EXPECT_EQ(m_svc->SetFocus(listener->GetId()), 0);
    EXPECT_EQ(m_svc->GetInputState(&state), 0);
    EXPECT_EQ(state.x, 77);

    ASSERT_EQ(m_core.LoadModule(new InputModule, true, false), RESULT_OK);
    // The answer is the previous listener, 0 the first time. The Alt call on the next line answers
    // the id set here, so both variants work on the same listener slot.
    EXPECT_EQ(m_svc->SetInputListener(listener->GetId()), 0);
    EXPECT_EQ(m_svc->SetInputListenerAlt(listener->GetId()), listener->GetId());
    // The binding lands on the listener and not on m_svc, which makes the call; the record it
    // stores is the one addressed to m_svc with code 321.
    m_svc->BindListenerEventAlt(EVT_CLICK, &click);
    ASSERT_NE(listener->FindEventBinding(EVT_CLICK), nullptr);
    EXPECT_EQ(listener->FindEventBinding(EVT_CLICK)->code, 321);
    m_svc->UnbindListenerEvent(EVT_CLICK);
    EXPECT_EQ(listener->FindEventBinding(EVT_CLICK), nullptr);

    // The focus goes to the nearest focusable ancestor and answers the previous holder.
    Svc* part = AddSvc();
    listener->AddChild(part, LINK_MOVE);
    listener->SetFocusable(true);
    EXPECT_EQ(m_svc->SetFocus(part->GetId()), 0);  // nobody held it before
    EXPECT_TRUE(listener->GetFlags() & OBJF_FOCUSED);
    EXPECT_EQ(m_svc->SetFocus(listener->GetId()), 0);  // no change
    m_svc->SetFocus(0);
    EXPECT_FALSE(listener->GetFlags() & OBJF_FOCUSED);
    EXPECT_EQ(m_svc->GetInputState(&state), 1);
    EXPECT_EQ(state.focusedId, 0);
    // These three calls have no result checked here; they show that the services accept the call
    // once the module is loaded.
    m_svc->SetModalObject(part->GetId());
    m_svc->RefreshHover();
    m_svc->ShowCursor(true);

    m_svc->SetCursor(plat::LoadCursor(0, plat::IDC_HAND));
    EXPECT_EQ(plat::GetCursor(), plat::LoadCursor(0, plat::IDC_HAND));
    m_svc->SetCursorFile("no-such-cursor.cur");
    EXPECT_EQ(plat::GetCursor(), plat::LoadCursor(0, plat::IDC_HAND))
        << "a cursor file that does not load leaves the cursor as it was";
}

// Records the sound calls that reach it; it is loaded without Init, so it needs no library.
class RecordingMusic : public MusicModule {
public:
    RecordingMusic() { SetSkipInit(true); }
    // Writes the event's code into the log, or 0 when there is no event. The returned 9 is a
    // recognisable channel number, which PlaySoundEffect must pass back unchanged.
    uint32_t PlayByName(std::string_view name, int count, const EventRecord* event) override {
        calls.push_back("play " + std::string(name) + " " + std::to_string(count) + " " +
                        std::to_string(event ? event->code : 0));
        return 9;
    }
    void Stop(uint32_t channel) override { calls.push_back("stop " + std::to_string(channel)); }
    void Pause(uint32_t channel) override { calls.push_back("pause " + std::to_string(channel)); }
    void Resume(uint32_t channel, bool restart) override {
        calls.push_back("resume " + std::to_string(channel) + " " + std::to_string(restart));
    }
    void FreeSound(std::string_view name) override { calls.push_back("free " + std::string(name)); }
    void StopAll() override { calls.push_back("stopall"); }
    // One list for all kinds of call, so that a comparison checks their order as well as their
    // arguments.
    std::vector<std::string> calls;
};

TEST_F(EngineObjectTest, SoundServicesAnswerZeroWithoutTheMusicModule) {
    const EventRecord done{m_svc->GetId(), 66, 0, 0};
    EXPECT_EQ(m_svc->GetMusicModule(), nullptr);
    EXPECT_EQ(m_svc->PlaySoundEffect("a.wav", 1, &done), 0);
    EXPECT_EQ(m_svc->StopSound(1), 0);
    EXPECT_EQ(m_svc->PauseSound(1), 0);
    EXPECT_EQ(m_svc->ResumeSound(1, 0), 0);
    EXPECT_EQ(m_svc->StopAllSounds(), 0);
    EXPECT_EQ(m_svc->SetSoundMute(true), 0);
    m_svc->FreeSound("a.wav");
    // Even without the music module a real action handle comes back, so a caller can treat the
    // sound like other actions; the action then ends without a sound.
    EXPECT_NE(m_svc->ActionPlaySound("a.wav", 2, &done), ActionHandle{});
    Frame(30);  // plays nothing and finishes

    auto* music = new RecordingMusic;
    ASSERT_EQ(m_core.LoadModule(music, true, false), RESULT_OK);
    EXPECT_EQ(m_svc->PlaySoundEffect("a.wav", 1, &done), 9);
    EXPECT_EQ(m_svc->StopSound(3), 1);
    m_svc->PauseSound(4);
    m_svc->ResumeSound(5, 1);
    m_svc->FreeSound("b.wav");
    m_svc->StopAllSounds();
    // SetSoundMute leaves no entry in the log, since RecordingMusic does not replace the mute
    // call. The effect is read from the module's own state instead.
    EXPECT_EQ(m_svc->SetSoundMute(true), 1);
    EXPECT_EQ(music->IsMuted(), 1);
    m_svc->ActionPlaySound("c.wav", 2, &done);
    Frame(30);
    const std::vector<std::string> want = {"play a.wav 1 66", "stop 3",     "pause 4",
                                           "resume 5 1",      "free b.wav", "stopall",
                                           "play c.wav 2 66"};
    EXPECT_EQ(music->calls, want);
    EXPECT_TRUE(m_svc->done.empty());  // the sound's record went to the music module
}

TEST_F(EngineObjectTest, HidingTheSystemBoardStopsItsActions) {
    Svc* board = AddSvc();
    // The lookup of the system board goes by name, so an ordinary object carrying this name stands
    // in for the real board and no canvas or font is needed.
    board->SetName(kSystemBoardName);
    EXPECT_EQ(m_svc->FindSystemBoard(), board);
    board->SetAlpha(0);
    m_svc->ActionFadeTo(board, 0.1, 1.0, 0, nullptr);
    Frame(30);
    m_svc->HideSystemBoard();
    EXPECT_EQ(board->IsVisible(), 0);
    // One frame passes before the alpha is sampled; two more must then leave it unchanged. A fade
    // that was still running would move it on, and would also show in the action count.
    Frame(30);
    const double alpha = board->GetAlpha();
    Frame(30);
    Frame(30);
    EXPECT_EQ(board->GetAlpha(), alpha);
    EXPECT_EQ(m_objects->GetActionCount(), 0);
}

}  // namespace

namespace {

// Fake glyph metrics: 8 pixels a byte, 16 a line, a text wraps at the width less the margins;
// an empty text is 1 pixel high.
int FakeHeight(const std::string& line, int width) {
    if (line.empty()) return 1;
    // At a width of 200 this gives (200 - 20) / 8 = 22 characters a line, and the division below
    // rounds up, so 23 characters take two lines. The width must be at least 28, or perLine is 0
    // and the division fails.
    const int perLine = (width - 20) / 8;
    return 16 * int((line.size() + size_t(perLine) - 1) / size_t(perLine));
}

// Joins n one-character lines with line breaks, so Lines(20) is 20 lines, or 320 pixels under the
// fake metrics. Values below 1 still give one line.
std::string Lines(int n) {
    std::string text = "x";
    for (int i = 1; i < n; ++i) text += "\nx";
    return text;
}

TEST(MessageBoxSize, WidensByStepsOfFiftyUntilAsWideAsHighOrFiveHundred) {
    struct Case {
        std::string text;
        int width, height;
    } cases[] = {
        {"hello", 200, 86},
        {"a\n\nb", 200, 70 + 16 + 1 + 16},
        {Lines(20), 400, 70 + 320},
        {Lines(40), 500, 70 + 640},
        // 400 bytes: 19 lines at 200, 15 at 250, 12 at 300.
        {std::string(400, 'w'), 300, 70 + 16 * 12},
    };
    // The height compared with the width includes the fixed 70 pixels. Twenty lines need 390, so
    // 350 is too narrow and 400 is kept. For 400 bytes the heights are 374 at 200, 310 at 250 and
    // 262 at 300, where the widening stops. Forty lines need 710 and end at the limit of 500.
    for (const Case& c : cases) {
        int w = 0, h = 0;
        MessageBoxSize(c.text.c_str(), FakeHeight, &w, &h);
        EXPECT_EQ(w, c.width) << c.text.size();
        EXPECT_EQ(h, c.height) << c.text.size();
    }
}

// An opaque 32-bit picture of 10 x 10 pixels and a view of it.
struct OpaqueSquare {
    // The record points into this object's own byte vector and the view points at the record, so a
    // copy would still refer to the original. Use it in place and keep it alive as long as its
    // view is used. The 400 bytes are 10 x 10 pixels of 4 bytes.
    OpaqueSquare() {
        record.width = 10;
        record.height = 10;
        record.frameCount = 1;
        record.byteSize = 400;
        record.flags = PICF_ALPHA;
        record.colorKey = kNoColorKey;
        record.pixels = bytes.data();
        view.record = &record;
        view.width = 10;
        view.height = 10;
    }
    std::vector<uint8_t> bytes = std::vector<uint8_t>(400, 0xff);
    PictureRecord record;
    PictureView view;
};

TEST(ShadowPixels, BlurredAlphaOfAnOpaqueSquareShiftedOneIn) {
    OpaqueSquare square;
    const PictureView& view = square.view;
    PictureHandle picture;
    picture.SetView(&view);

    int w = 0, h = 0;
    // The result is one pixel larger on each side than the 10 x 10 picture. The expected corner
    // values match a share taken once for each axis and rounded down: 255 x 3/6 x 3/6 gives 63 at
    // the outermost corner, and 255 x 4/6 x 4/6 gives 113 one pixel further in.
    const std::vector<uint32_t> px = ShadowPixels(picture, &w, &h);
    ASSERT_EQ(w, 12);
    ASSERT_EQ(h, 12);
    auto alpha = [&](int x, int y) { return int(px[size_t(y * w + x)] >> 24); };
    EXPECT_EQ(alpha(5, 5), 255);
    EXPECT_EQ(alpha(1, 1), 113);
    EXPECT_EQ(alpha(10, 10), 113);
    EXPECT_EQ(alpha(0, 0), 63);
    EXPECT_EQ(alpha(11, 11), 63);
    EXPECT_EQ(alpha(0, 5), 255 * 3 / 6);  // an edge window of six cells, three under the picture
    for (uint32_t p : px) EXPECT_EQ(p & 0xffffffu, 0u);  // black

    PictureHandle empty;
    // A handle without a picture gives no pixels, and the width, still 12 from the call above,
    // must be set back to 0.
    EXPECT_TRUE(ShadowPixels(empty, &w, &h).empty());
    EXPECT_EQ(w, 0);
}

}  // namespace

namespace {

// Services that make canvases: the stock maker and the fake glyphs.
class BoardTest : public EngineObjectTest {
protected:
    BoardTest() {
        m_objects->SetEntityMaker(std::make_unique<StockEntityMaker>());
        // The switch is global, so it is on just around the GetFontRenderer call, which has to
        // happen between the two lines, and is off again before the test body runs.
        plat::UseFakeGlyphs(true);
        m_objects->GetFontRenderer();
        plat::UseFakeGlyphs(false);
    }
};

TEST_F(BoardTest, TheShadowIsABlurredBlackCopyJustBehindAndBelow) {
    OpaqueSquare square;
    const PictureView& view = square.view;
    EntityBase* card = m_svc->CreatePicture(&view);
    ASSERT_NE(card, nullptr);
    card->MoveTo(105, 205);  // left 100, top 200
    card->Show();

    CanvasEntity* shadow = m_svc->CreateShadow(card);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->GetCanvasWidth(), 12);
    EXPECT_EQ(shadow->GetCanvasHeight(), 12);
    EXPECT_EQ(shadow->GetPixelAlpha(5, 5), 255);
    EXPECT_EQ(shadow->GetPixelAlpha(1, 1), 113);
    EXPECT_EQ(shadow->GetPixelAlpha(0, 0), 63);
    EXPECT_EQ(shadow->GetPixel(5, 5) & 0xffffffu, 0u);
    // Positions are centres: the card's centre is 105 and its left edge 100, while the 12 pixel
    // shadow centred on 107 starts at 101. The picture's area, one pixel inside the shadow,
    // therefore lies two pixels right of and below the card.
    EXPECT_EQ(shadow->GetX(), 107);
    EXPECT_EQ(shadow->GetY(), 207);
    EXPECT_DOUBLE_EQ(shadow->GetZ(), card->GetZ() - 1e-7);
    EXPECT_EQ(shadow->IsVisible(), 1);
    // The shadow is linked as a part of the card, which is why moving the card by one pixel below
    // takes the shadow from 107 to 108.
    EXPECT_EQ(card->GetChildLink(shadow->GetId()), uint32_t(LINK_PART));
    card->MoveBy(1, 0);
    EXPECT_EQ(shadow->GetX(), 108);

    EXPECT_EQ(m_svc->CreateShadow(m_svc), nullptr);  // no picture
    EXPECT_EQ(m_svc->CreateShadow(nullptr), nullptr);
    card->RemoveAllChildren();
}

TEST_F(BoardTest, TheSystemBoardIsReusedAndHidesAfterItsSeconds) {
    EntityBase* board = m_svc->ShowSystemBoard("hello", 0);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(m_svc->FindSystemBoard(), board);
    // Half of 15 pixels for each byte plus 20 of margin, with the product divided last: 5 x 15 / 2
    // is 37, so the width is 57. The longer text of 13 bytes gives 97 + 20 = 117.
    EXPECT_EQ(board->GetWidth(), 5 * 15 / 2 + 20);
    EXPECT_EQ(board->GetAlpha(), 0);
    EXPECT_TRUE(board->GetFlags() & OBJF_TOPMOST);
    for (int i = 0; i < 20; ++i) Frame(30);
    EXPECT_EQ(board->GetAlpha(), 1.0);
    for (int i = 0; i < 200; ++i) Frame(30);
    EXPECT_EQ(board->IsVisible(), 1);  // no seconds: stays until hidden

    // The same pointer must come back, resized to the new text. With 3 seconds given, 90 frames of
    // 30 make 2700 ms and the board is still visible; 15 more make 3150 ms and it has gone.
    EXPECT_EQ(m_svc->ShowSystemBoard("a longer text", 3), board);
    EXPECT_EQ(board->GetWidth(), 13 * 15 / 2 + 20);
    for (int i = 0; i < 90; ++i) Frame(30);
    EXPECT_EQ(board->IsVisible(), 1);
    for (int i = 0; i < 15; ++i) Frame(30);  // 3 s after the delay's first step
    EXPECT_EQ(board->IsVisible(), 0);

    // A null text keeps the earlier contents, so the width stays at 117 and the hidden board is
    // shown again.
    EXPECT_EQ(m_svc->ShowSystemBoard(nullptr, 0), board);  // the last contents again
    EXPECT_EQ(board->GetWidth(), 13 * 15 / 2 + 20);
    EXPECT_EQ(board->IsVisible(), 1);
    m_svc->HideSystemBoard();
    EXPECT_EQ(board->IsVisible(), 0);
}

TEST_F(BoardTest, AMessageBoxIsSizedToItsTextAndFadesIn) {
    EntityBase* box = m_svc->ShowMessageBox("one line", nullptr, nullptr, 0);
    ASSERT_NE(box, nullptr);
    // One short line keeps the starting width of 200, and its height comes on top of the fixed 70.
    // The alpha is read before a frame has run, so the fade is still at its start.
    EXPECT_EQ(box->GetWidth(), 200);
    EXPECT_GT(box->GetHeight(), 70);
    EXPECT_EQ(box->GetZ(), 100000);
    EXPECT_EQ(box->IsVisible(), 1);
    EXPECT_EQ(box->GetAlpha(), 0);
    EXPECT_NE(m_svc->ShowMessageBox("another", nullptr, nullptr, 0), box);  // a new box each time
}

TEST_F(BoardTest, TheSystemNoteKeepsRefreshingUntilHidden) {
    m_svc->ShowSystemNote(true);
    auto* note = dynamic_cast<CanvasEntity*>(m_svc->FindObject(kSystemNoteName));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetX(), 50);
    EXPECT_EQ(note->IsVisible(), 1);
    EXPECT_TRUE(note->GetFlags() & OBJF_TOPMOST);
    Frame(30);
    EXPECT_EQ(m_objects->GetActionCount(), 1);
    // Counts the pixels with any opacity. The 100 x 100 range need not match the canvas size,
    // because GetPixelAlpha answers 0 outside the canvas.
    const int opaque = [&] {
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) n += note->GetPixelAlpha(x, y) != 0;
        return n;
    }();
    EXPECT_GT(opaque, 0);  // the counts were drawn
    for (int i = 0; i < 70; ++i) Frame(30);
    EXPECT_EQ(m_objects->GetActionCount(), 1);  // never finishes by itself

    // Showing the note again must not add a second refresh, so the action count stays at 1 after
    // the next frame.
    m_svc->ShowSystemNote(true);  // the same note, its old refresh replaced
    Frame(30);
    EXPECT_EQ(m_objects->GetActionCount(), 1);
    m_svc->ShowSystemNote(false);
    Frame(30);
    EXPECT_EQ(note->IsVisible(), 0);
    EXPECT_EQ(m_objects->GetActionCount(), 0);
    // Hiding stops the refresh but keeps the object, so the lookup by name still finds the same
    // note.
    EXPECT_EQ(m_svc->FindObject(kSystemNoteName), note);
}

TEST_F(BoardTest, SystemDetailsAreANewBoardEachTime) {
    EntityBase* details = m_svc->ShowSystemDetails();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->GetWidth(), 300);
    EXPECT_EQ(details->GetHeight(), 200);
    EXPECT_EQ(details->GetAlpha(), 0);
    // Nothing here removes the first board, so a different pointer means that a second one was
    // really made.
    EXPECT_NE(m_svc->ShowSystemDetails(), details);
}

}  // namespace
