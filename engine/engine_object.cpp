// The services of an engine object, each forwarding to the core or one of its modules.
#include "engine/engine_object.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/canvas_entity.h"
#include "engine/engine_messages.h"
#include "engine/engine_util.h"
#include "engine/game_core.h"
#include "engine/input_module.h"
#include "engine/memory_pool.h"
#include "engine/music_module.h"
#include "engine/paint_module.h"
#include "engine/picture_handle.h"
#include "engine/pps_codec.h"
#include "engine/resource_key.h"
#include "engine/resource_module.h"
#include "platform/display.h"

// Gives an engine object its services by finding the right module through the core at the time of
// the call and passing the request on. The lookup checks the module's type as well as its id, and
// a missing core or module turns a request into a quiet 0, null or no-op. On top of these calls
// stand ready-made boards (message box, system board, details, note) and a soft shadow, drawn on
// canvases that the object module creates. Group and stop requests are posted to the object
// module, so they take effect later, in posting order.
ObjectModule* EngineObject::GetObjectModule() const {
    GameCore* core = GetCore();
    return core ? dynamic_cast<ObjectModule*>(core->GetModule(MOD_OBJECT)) : nullptr;
}

ResourceModule* EngineObject::GetResourceModule() const {
    GameCore* core = GetCore();
    return core ? dynamic_cast<ResourceModule*>(core->GetModule(MOD_RESOURCE)) : nullptr;
}

InputModule* EngineObject::GetInputModule() const {
    GameCore* core = GetCore();
    return core ? dynamic_cast<InputModule*>(core->GetModule(MOD_INPUT)) : nullptr;
}

void EngineObject::BindListenerEvent(int inputCode, const EventRecord* event) {
    if (InputModule* input = GetInputModule(); input && event)
        input->BindListenerEvent(inputCode, event);
}

void EngineObject::UnbindListenerEvent(int inputCode) {
    if (InputModule* input = GetInputModule()) input->UnbindListenerEvent(inputCode);
}

int EngineObject::SetInputListener(int id) {
    InputModule* input = GetInputModule();
    return input ? input->SetInputListener(id) : 0;
}

void EngineObject::SetModalObject(int id) {
    if (InputModule* input = GetInputModule()) input->SetModalObject(id);
}

void EngineObject::RefreshHover() {
    if (InputModule* input = GetInputModule()) input->RefreshHover();
}

void EngineObject::SetCursorFile(const char* file) {
    // A cursor that does not load leaves the present one in place.
    if (plat::HCURSOR cursor = plat::LoadCursorFromFile(file)) SetCursor(cursor);
}

void EngineObject::SetCursor(plat::HCURSOR cursor) {
    if (InputModule* input = GetInputModule()) input->SetCursor(cursor);
}

void EngineObject::ShowCursor(bool show) {
    if (InputModule* input = GetInputModule()) input->ShowCursor(show);
}

int EngineObject::SetFocus(int id) {
    InputModule* input = GetInputModule();
    return input ? input->SetFocus(id) : 0;
}

int EngineObject::GetInputState(InputState* out) {
    InputModule* input = GetInputModule();
    // On 0 the caller's record has not been written, so it must not be read.
    if (!input || !out) return 0;
    input->GetInputState(out);
    return 1;
}

MusicModule* EngineObject::GetMusicModule() const {
    GameCore* core = GetCore();
    return core ? dynamic_cast<MusicModule*>(core->GetModule(MOD_MUSIC)) : nullptr;
}

int EngineObject::PlaySoundEffect(const char* name, int count, const EventRecord* done) {
    MusicModule* music = GetMusicModule();
    if (!music || !name) return 0;
    return int(music->PlayByName(name, count, done));
}

int EngineObject::StopSound(int channel) {
    MusicModule* music = GetMusicModule();
    if (!music) return 0;
    music->Stop(uint32_t(channel));
    // The 1 says that a music module was there to ask, not that the channel was playing; the
    // resume, pause, stop-all and mute calls answer the same way.
    return 1;
}

int EngineObject::ResumeSound(int channel, int restart) {
    MusicModule* music = GetMusicModule();
    if (!music) return 0;
    music->Resume(uint32_t(channel), restart != 0);
    return 1;
}

int EngineObject::PauseSound(int channel) {
    MusicModule* music = GetMusicModule();
    if (!music) return 0;
    music->Pause(uint32_t(channel));
    return 1;
}

void EngineObject::FreeSound(const char* name) {
    if (MusicModule* music = GetMusicModule(); music && name) music->FreeSound(name);
}

int EngineObject::StopAllSounds() {
    MusicModule* music = GetMusicModule();
    if (!music) return 0;
    music->StopAll();
    return 1;
}

int EngineObject::SetSoundMute(bool mute) {
    MusicModule* music = GetMusicModule();
    if (!music) return 0;
    music->SetMuted(mute ? 1 : 0);
    return 1;
}

PaintModule* EngineObject::GetPaintModule() const {
    GameCore* core = GetCore();
    return core ? dynamic_cast<PaintModule*>(core->GetModule(MOD_PAINT)) : nullptr;
}

int EngineObject::GetViewWidth() {
    PaintModule* paint = GetPaintModule();
    return paint ? paint->GetWidth() : 0;
}

int EngineObject::GetViewHeight() {
    PaintModule* paint = GetPaintModule();
    return paint ? paint->GetHeight() : 0;
}

PictureView* EngineObject::GetRes(PictureView* out, const char* name, int frame) {
    if (!out) return nullptr;
    *out = PictureView{};
    PaintModule* paint = GetPaintModule();
    if (paint && name) paint->GetPictureView(out, name, frame);
    // The view goes back to the caller in both error cases, so callers must check the record
    // themselves. The second branch is reached only with a record, which takes a name, so name is
    // not null there.
    if (!out->record)
        RunLog("res \"%s\" does not exists!", name ? name : "");
    else if (frame < 0 || frame >= out->record->frameCount)
        RunLog("res \"%s\" invalid frame(%d)!", name, frame);
    return out;
}

int EngineObject::UnloadRes(const char* name, bool alsoData) {
    PaintModule* paint = GetPaintModule();
    if (!paint || !name) return 0;
    if (alsoData) {
        PictureView view;
        // The resource key is known only through the picture's view, so it has to be fetched
        // before UnloadPicture below lets the picture go.
        paint->GetPictureView(&view, name, 0);
        if (ResourceModule* resources = GetResourceModule(); resources && view.record)
            resources->RemoveResource(view.key);
    }
    paint->UnloadPicture(name);
    return 1;
}

bool EngineObject::SaveResAsPps(const char* name, const char* file) {
    PaintModule* paint = GetPaintModule();
    if (!paint || !name || !file) return false;
    PictureView view;
    paint->GetPictureView(&view, name, 0);
    if (!view.record) return false;
    std::vector<uint8_t> block;
    // One frame is saved. A picture with several is cut down to frame 0 in a record of its own,
    // which must be freed here; a single-frame picture is encoded straight from the view's record,
    // which is not ours to free.
    if (view.record->frameCount > 1) {
        PictureRecord first = ExtractFrame(*view.record, 0);
        block = PpsEncode(&first, nullptr, PPS_BEST);
        FreePictureRecord(&first);
    } else {
        block = PpsEncode(view.record, nullptr, PPS_BEST);
    }
    // An empty block means the encoder gave nothing, and then no file is written.
    return !block.empty() && SavePpsFile(block.data(), block.size(), file) == 1;
}

int EngineObject::PaintPicture(const PictureView* view, int left, int top, int width, int height,
                               double angle) {
    PaintModule* paint = GetPaintModule();
    if (!paint || !view) return 0;
    // A size below 1 stands for the whole view: in a view of 1024 by 768, a width and height of 0
    // become 1024 and 768.
    if (width < 1) width = GetViewWidth();
    if (height < 1) height = GetViewHeight();
    // The paint module takes the top-left corner and centres the picture itself.
    paint->PaintPicture(view, left, top, width, height, angle);
    return 1;
}

int EngineObject::FillScreen(uint32_t color) {
    PaintModule* paint = GetPaintModule();
    if (!paint) return 0;
    paint->Clear(color);
    return 1;
}

namespace {

constexpr const char* kBoardFace = "宋体";

// Every board opens the same way: at the view centre, transparent, shown and faded in.
void FadeInAtCentre(EngineObject* self, EntityBase* board) {
    board->MoveTo(self->GetViewWidth() / 2, self->GetViewHeight() / 2);
    // Made fully transparent before Show, so that the board cannot appear at its old opacity ahead
    // of the fade.
    board->SetAlpha(0);
    board->Show();
    board->Invalidate();
    self->ActionFadeTo(board, 0.1, 1.0, 0, nullptr);
}

// The box of a message: the installed maker's, or without one a plain canvas that is its own
// frame. False when nothing can be made.
bool MakeBox(EngineObject* self, int width, int height, const EventRecord* ok,
             const EventRecord* cancel, int seconds, MessageBoxParts* parts) {
    ObjectModule* objects = self->GetObjectModule();
    MessageBoxMaker* maker = objects ? objects->GetMessageBoxMaker() : nullptr;
    if (maker) {
        if (!maker->MakeMessageBox(self, width, height, ok, cancel, seconds, parts)) return false;
    } else {
        // This fallback has no buttons and no countdown: ok, cancel and seconds go unused, and the
        // other parts keep their defaults. Box and frame are one canvas, so moving or fading
        // either affects both.
        parts->box = parts->frame = self->CreateCanvas(width, height, 0xff00ff);
    }
    // A maker may answer true and still leave a part null; callers use both without checking
    // again.
    return parts->box && parts->frame;
}

// The buttons centred 20 pixels above the frame's bottom (OK left of Cancel when both are
// there) and the countdown by them. A Cancel button alone sits where OK would sit beside it,
// with the countdown just right of it.
void PlaceBoxButtons(const MessageBoxParts& p, const CanvasEntity& frame, int height) {
    // The frame's position is its centre, so half the height leads to the bottom: with y 300 and
    // height 200 the bottom is at 400 and the buttons are centred at 380.
    const double x = frame.GetX(), y = frame.GetY() + height / 2 - 20;
    EntityBase* countdown = p.countdown;
    if (p.ok && p.cancel) {
        // Half of each button's width plus 10 leaves a gap of 20 around the middle. With x 400 and
        // buttons 60 wide, OK is centred at 360 and Cancel at 440, so they cover 330 to 390 and
        // 410 to 470.
        p.ok->MoveTo(x - p.ok->GetWidth() / 2 - 10, y);
        p.cancel->MoveTo(x + p.cancel->GetWidth() / 2 + 10, y);
        if (countdown)
            countdown->MoveTo(frame.GetRight() - 10, p.ok->GetTop() - countdown->GetHeight() / 2);
    } else if (p.ok) {
        p.ok->MoveTo(x, y);
        if (countdown) countdown->MoveTo(frame.GetRight() - 10, y);
    } else {
        if (p.cancel) p.cancel->MoveTo(x - p.cancel->GetWidth() / 2 - 10, y);
        if (countdown) countdown->MoveTo(x + countdown->GetHeight() / 2, y);
    }
}

}  // namespace

EntityBase* EngineObject::ShowMessageBox(const char* text, const EventRecord* ok,
                                         const EventRecord* cancel, int seconds) {
    MessageBoxParts parts;
    // Made at a token 10 by 10, because the text can be measured only with a canvas that already
    // has its font. The real size follows below.
    if (!MakeBox(this, 10, 10, ok, cancel, seconds, &parts)) return nullptr;
    CanvasEntity* box = parts.frame;
    box->SetPen(uint32_t(GetIntSetting(CFG_NOTE_TEXT_COLOR)), 1.0);
    box->SetFont(15, 400, kBoardFace);
    box->SetMargins(10, 10);
    int w = 0, h = 0;
    // Font and margins are set before this call, since the measuring goes through the box itself
    // and must see the same settings as the drawing.
    MessageBoxSize(
        text,
        [box](const std::string& line, int width) {
            return box->GetTextHeight(line.c_str(), width);
        },
        &w, &h);
    box->SetCanvasSize(w, h);
    box->Resize(w, h);
    box->SetBackColor(uint32_t(GetIntSetting(CFG_NOTE_BACK_COLOR)));
    box->Clear();
    box->DrawBorder(0, 2);
    box->DrawBorder(uint32_t(GetIntSetting(CFG_NOTE_FRAME)), 1);
    const std::string all = text ? text : "";
    // Starts at the top margin and moves down by the wrapped height of each line. The splitting
    // matches MessageBoxSize, and the two must stay alike or the text no longer fits the height
    // computed there. An empty line between two breaks is measured and drawn like the others.
    int y = 10;
    for (size_t from = 0;;) {
        const size_t end = all.find('\n', from);
        const std::string line = all.substr(from, end == std::string::npos ? end : end - from);
        box->DrawTextWrapped(line.c_str(), y);
        y += box->GetTextHeight(line.c_str(), w);
        if (end == std::string::npos) break;
        from = end + 1;
    }
    // Needs the final size, as the buttons are placed from h and the frame's right edge.
    PlaceBoxButtons(parts, *box, h);
    parts.box->SetZ(100000);
    FadeInAtCentre(this, parts.box);
    return parts.box;
}

EntityBase* EngineObject::ShowSystemBoard(const char* text, int seconds) {
    // Found by name, so one board is reused from call to call. Name, pen, font and dragging are
    // set when it is first made; a null text later shows it again with its old content.
    auto* board = dynamic_cast<CanvasEntity*>(FindObject(kSystemBoardName));
    if (!board) {
        board = CreateCanvas(10, 10, 0xff00ff);
        if (!board) return nullptr;
        board->SetTopmost();
        board->SetName(kSystemBoardName);
        board->SetPen(0, 1.0);
        board->SetFont(15, 400, kBoardFace);
        board->SetDraggable(true);
    }
    if (text) {
        // A rough width of 7.5 pixels per byte, counting bytes and not characters: 40 bytes give
        // 300. In a view 1024 wide, 100 bytes would give 750 and are cut to 512, and the text
        // height is then measured for that width.
        int w = int(std::strlen(text)) * 15 / 2;
        // Without a paint module the view width is unknown, not zero.
        if (GetViewWidth() > 0 && w > GetViewWidth() / 2) w = GetViewWidth() / 2;
        const int h = board->GetTextHeight(text, w);
        // The 20 extra pixels are the margins of 10 on both sides; the text was measured without
        // them.
        board->SetCanvasSize(w + 20, h + 20);
        board->SetSize(w + 20, h + 20);
        board->SetBackColor(0x8000);
        board->SetMargins(10, 10);
        board->Clear();
        board->DrawTextAt(0, 10, text);
        board->DrawBorder(0, 2);
        board->DrawBorder(0xffffff, 1);
    }
    board->BringToFront();
    FadeInAtCentre(this, board);
    if (seconds >= 1) {
        // The hiding is an event addressed to the board's id and handed to a delay in
        // milliseconds, so 3 seconds become 3000. With seconds below 1 the board stays until
        // something else hides it.
        EventRecord hide;
        MakeEventRecord(&hide, board->GetId(), EVT_HIDE, 0, 0);
        ActionDelay(uint32_t(seconds) * 1000, &hide);
    }
    return board;
}

namespace {

// Declared apart from its definition to carry the attribute that lets the compiler check the
// arguments against the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    // Longer results are cut to 127 characters and the terminator, which is ample for the short
    // status lines built here.
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

double FrameRate(GameCore* core) {
    auto* paint = core ? dynamic_cast<PaintModule*>(core->GetModule(MOD_PAINT)) : nullptr;
    return paint ? paint->GetFrameRate() : 0.0;
}

// The note's refresh: never finishes by itself.
int SystemNoteRefresh(EntityBase* target, void*, GameCore* core, uint32_t) {
    auto* note = dynamic_cast<CanvasEntity*>(target);
    auto* objects = core ? dynamic_cast<ObjectModule*>(core->GetModule(MOD_OBJECT)) : nullptr;
    // Even with nothing to draw on, the answer stays 0, so the action goes on until StopActions
    // ends it, as ShowSystemNote does.
    if (!note || !objects) return 0;
    note->Clear();
    note->BringToFront();
    note->DrawTextAt(0, 0, Format("实体:%ld", long(objects->GetEntityCount())).c_str());
    note->DrawTextAt(0, 20, Format("事件:%ld", long(objects->GetActionCount())).c_str());
    note->DrawTextAt(0, 40, Format("FPS :%0.1f", FrameRate(core)).c_str());
    note->Invalidate();
    return 0;
}

}  // namespace

EntityBase* EngineObject::ShowSystemDetails() {
    ObjectModule* objects = GetObjectModule();
    MessageBoxParts parts;
    if (!objects || !MakeBox(this, 300, 200, nullptr, nullptr, -1, &parts)) return nullptr;
    CanvasEntity* board = parts.frame;
    board->SetBackColor(0x8000);
    board->Clear();
    board->DrawBorder(0, 1);
    board->SetPen(0xffffff, 1.0);
    board->SetFont(15, 400, kBoardFace);
    board->DrawTextAt(100, 0, "<size=20>系统详情");
    // The figures are read once, so the board shows the state at the moment it was opened, unlike
    // the note, which is redrawn.
    const std::string lines[] = {
        Format("实体:%d", objects->GetEntityCount()),
        Format("事件:%d", objects->GetActionCount()),
        Format("内存申请:%ld Byte", long(MemoryPool::GetReservedBytes())),
        Format("内存使用:%ld Byte", long(MemoryPool::GetUsedBytes())),
        Format("FPS:%.1f 帧", FrameRate(GetCore())),
    };
    // The title takes the row at 0, so the five lines land at 20, 40, 60, 80 and 100, inside the
    // height of 200.
    int y = 20;
    for (const std::string& line : lines) {
        board->DrawTextAt(10, y, line.c_str());
        y += 20;
    }
    FadeInAtCentre(this, parts.box);
    return parts.box;
}

void EngineObject::ShowSystemNote(bool show) {
    ObjectModule* objects = GetObjectModule();
    if (!objects) return;
    auto* note = dynamic_cast<CanvasEntity*>(FindObject(kSystemNoteName));
    if (!note) {
        note = CreateCanvas(100, 100, 0xff00ff);
        if (!note) return;
        note->SetTopmost();
        note->MoveTo(50, 50);
        note->SetName(kSystemNoteName);
        note->SetPen(255, 1.0);
        note->SetFont(15, 400, kBoardFace);
    }
    // Comes before both branches. When showing again, the earlier refresh is asked to stop before
    // a new one is posted, so repeated calls do not pile up refreshes; when hiding, none is left
    // to redraw an invisible note.
    StopActions(note->GetId());
    if (!show) {
        note->Hide();
        note->Invalidate();
        return;
    }
    note->BringToFront();
    note->Show();
    note->Invalidate();
    PostAction(NewActionNode(note, 1000, SystemNoteRefresh, nullptr));
}

CanvasEntity* EngineObject::CreateShadow(EntityBase* object) {
    PictureHandle* picture = object ? object->GetPicture() : nullptr;
    if (!picture) return nullptr;
    int w = 0, h = 0;
    // The grid is two pixels wider and higher than the picture, one for each side, which is why pw
    // and ph below take 2 off again.
    const std::vector<uint32_t> pixels = ShadowPixels(*picture, &w, &h);
    if (pixels.empty()) return nullptr;
    auto* shadow = CreateCanvas(w, h, 0xff00ff);
    // The copy below writes w * h pixels, so a canvas without bits or of another size must not
    // reach it. Such a canvas is still returned, but unplaced and not shown.
    if (!shadow || !shadow->GetBits() || shadow->GetCanvasWidth() != w ||
        shadow->GetCanvasHeight() != h)
        return shadow;
    const int pw = w - 2, ph = h - 2;
    // Puts the shadow two pixels right of and below the object. With left 100 and a picture 40
    // wide the centre is 122; the canvas, 42 wide, then starts at 101, and the picture's area, one
    // pixel further in, at 102 instead of 100.
    shadow->MoveTo(int(object->GetLeft()) + pw / 2 + 2, int(object->GetTop()) + ph / 2 + 2);
    // Just below the object's own depth, so that the shadow lies under it while staying above
    // objects that are further back.
    shadow->SetZ(object->GetZ() - 1e-7);
    if (object->IsVisible()) shadow->Show();
    object->AddChild(shadow, LINK_PART);
    std::memcpy(shadow->GetBits(), pixels.data(), pixels.size() * sizeof(uint32_t));
    shadow->Invalidate();
    return shadow;
}

void EngineObject::SendNotice(intptr_t param1, intptr_t param2) {
    // The application chooses the receiver and the event code through these two settings; a 0 in
    // either turns notices off.
    const int target = GetIntSetting(CFG_NOTICE_TARGET);
    const int code = GetIntSetting(CFG_NOTICE_EVENT);
    // Without a core both read -2: there is nobody to send to.
    if (!GetCore() || target == 0 || code == 0) return;
    EventRecord event;
    MakeEventRecord(&event, target, code, param1, param2);
    SendEvent(&event);
}

void EngineObject::HideSystemBoard() {
    EntityBase* board = FindSystemBoard();
    if (!board) return;
    // Stops a fade still under way on the board before hiding it. The board is hidden and not
    // removed, so ShowSystemBoard can take it up again.
    StopActions(board->GetId());
    board->Hide();
    board->Invalidate();
}

EntityBase* EngineObject::FindSystemBoard() {
    return FindObject(kSystemBoardName);
}

plat::RECT* EngineObject::GetViewRect(plat::RECT* out) {
    if (!out) return nullptr;
    if (ObjectModule* objects = GetObjectModule())
        objects->GetViewRect(out);
    else
        *out = plat::RECT{};
    return out;
}

uint32_t EngineObject::GetTime() {
    GameCore* core = GetCore();
    return core ? core->Now() : 0;
}

void EngineObject::SetIntSetting(int key, int value) {
    if (GameCore* core = GetCore()) core->SetIntSetting(key, value);
}

int EngineObject::GetIntSetting(int key) {
    GameCore* core = GetCore();
    // The -2 marks a missing core; a setting that really holds -2 looks the same to the caller.
    return core ? core->GetIntSetting(key) : -2;
}

void EngineObject::SetStringSetting(int key, const char* text) {
    if (GameCore* core = GetCore()) core->SetStringSetting(key, text);
}

const char* EngineObject::GetStringSetting(int key) {
    GameCore* core = GetCore();
    return core ? core->GetStringSetting(key) : nullptr;
}

int EngineObject::AddResourceFile(const char* path, const char* name) {
    ResourceModule* resources = GetResourceModule();
    if (!resources || !path) return 0;
    return int(resources->AddFile(path, name).rs);
}

int EngineObject::AddResourceFolder(const char* folder) {
    ResourceModule* resources = GetResourceModule();
    if (!resources || !folder) return 0;
    // Handed straight to the module instead of being posted, so the caller gets the module's own
    // result back. The two pack loaders below do the same.
    return resources->OnMessage(MSG_RES_ADD_FOLDER, reinterpret_cast<intptr_t>(folder), 0);
}

int EngineObject::LoadResourcePack(const char* file) {
    ResourceModule* resources = GetResourceModule();
    if (!resources || !file) return 0;
    return resources->OnMessage(MSG_RES_LOAD_PACK, reinterpret_cast<intptr_t>(file), 0);
}

int EngineObject::LoadResourcePackMem(const void* block, size_t length) {
    ResourceModule* resources = GetResourceModule();
    if (!resources || !block) return 0;
    return resources->OnMessage(MSG_RES_LOAD_MEMORY_PACK, reinterpret_cast<intptr_t>(block),
                                intptr_t(length));
}

bool EngineObject::HasRes(const char* name) {
    ResourceModule* resources = GetResourceModule();
    if (!resources || !name) return false;
    const ResourceKey key = MakeResourceKey(name);
    // A known key is not enough: a resource whose data cannot be had counts as missing, so a true
    // answer means the data was there when asked.
    return resources->HasResource(key) && resources->GetResourceData(key) != nullptr;
}

int EngineObject::RedrawAll() {
    ObjectModule* objects = GetObjectModule();
    if (!objects) return 0;
    objects->RedrawAll();
    return 1;
}

EntityBase* EngineObject::CreateEntity() {
    ObjectModule* objects = GetObjectModule();
    return objects ? objects->CreateEntity(this) : nullptr;
}

PictureEntity* EngineObject::CreatePicture(const PictureView* view) {
    ObjectModule* objects = GetObjectModule();
    return objects ? objects->CreatePicture(view, this) : nullptr;
}

CanvasEntity* EngineObject::CreateCanvas(int width, int height, uint32_t backColor) {
    ObjectModule* objects = GetObjectModule();
    return objects ? objects->CreateCanvas(width, height, backColor, this) : nullptr;
}

EntityBase* EngineObject::FindObject(const char* name) {
    ObjectModule* objects = GetObjectModule();
    return objects ? objects->FindObject(name) : nullptr;
}

EntityBase* EngineObject::GetObjectById(int id) {
    ObjectModule* objects = GetObjectModule();
    return objects ? objects->GetObjectById(id) : nullptr;
}

void EngineObject::RemoveObject(EntityBase* object, bool deferred) {
    if (!object) return;
    // Deleting this object now would pull it out from under the code that asked.
    if (deferred || object == this) {
        // Out of sight at once, although the object lives on until the remove action runs.
        object->Hide();
        object->Invalidate();
        ActionRemove(object, nullptr);
        return;
    }
    if (GameCore* core = GetCore())
        core->SendMessage(MOD_OBJECT, MSG_REMOVE_OBJECT, reinterpret_cast<intptr_t>(object));
}

void EngineObject::PostToObjects(int32_t code, intptr_t param) {
    // Posts nothing when no object module is loaded, as there would be no receiver to take the
    // message or what its parameter points to.
    if (GameCore* core = GetCore(); core && GetObjectModule())
        core->PostMessage(MOD_OBJECT, code, param);
}

ActionGroup* EngineObject::BeginGroup() {
    ObjectModule* objects = GetObjectModule();
    ActionGroup* group = objects ? objects->NewGroup() : nullptr;
    // The group exists now, so the caller gets its pointer at once, but it is opened only when the
    // message is delivered. Since a module takes its messages in posting order, begin, next and
    // end keep their places among the other posts to the object module.
    if (group) PostToObjects(MSG_BEGIN_GROUP, reinterpret_cast<intptr_t>(group));
    return group;
}

ActionGroup* EngineObject::NextGroup() {
    ObjectModule* objects = GetObjectModule();
    ActionGroup* group = objects ? objects->NewGroup() : nullptr;
    if (group) PostToObjects(MSG_NEXT_GROUP, reinterpret_cast<intptr_t>(group));
    return group;
}

void EngineObject::EndGroup() {
    PostToObjects(MSG_END_GROUP, 0);
}

void EngineObject::StopGroup(ActionGroup* group) {
    if (group) PostToObjects(MSG_STOP_GROUP, reinterpret_cast<intptr_t>(group));
}

void EngineObject::StopActions(int objectId) {
    PostToObjects(MSG_STOP_OBJECT_ACTIONS, objectId);
}

void EngineObject::StopAction(ActionHandle handle) {
    // A default handle names no action, so there is nothing to stop.
    if (handle == ActionHandle{}) return;
    PostToObjects(MSG_STOP_ACTION, ActionHandleParam(handle));
}

void EngineObject::LockCore() {
    if (GameCore* core = GetCore()) core->Lock();
}

void EngineObject::UnlockCore() {
    if (GameCore* core = GetCore()) core->Unlock();
}

void MessageBoxSize(const char* text, const std::function<int(const std::string&, int)>& heightOf,
                    int* width, int* height) {
    std::vector<std::string> lines;
    const std::string all = text ? text : "";
    for (size_t from = 0;;) {
        const size_t end = all.find('\n', from);
        lines.push_back(
            all.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    auto measure = [&](int w) {
        // The 70 is added once, however many lines there are. ShowMessageBox starts its text at
        // 10, so 60 pixels stay free below it, and buttons centred 20 above the bottom lie 40
        // below the end of the text.
        int h = 70;
        for (const std::string& line : lines) h += heightOf(line, w);
        return h;
    };
    int w = 200, h = measure(w);
    // Widens in steps of 50 until the box is at least as wide as it is high, or 500 wide. If the
    // heights measured at 200, 250 and 300 are 330, 290 and 260, it stops at 300 by 260. At 500 it
    // stops even if the box is still higher than wide.
    while (w < h && w < 500) {
        w += 50;
        h = measure(w);
    }
    *width = w;
    *height = h;
}

std::vector<uint32_t> ShadowPixels(const PictureHandle& picture, int* width, int* height) {
    *width = *height = 0;
    const PictureRecord* record = picture.GetRecord();
    // The sizes stay 0 and the result is empty, which CreateShadow takes to mean that there is no
    // shadow to make.
    if (!record || record->width == 0 || record->height == 0) return {};
    const int pw = record->width, ph = record->height;
    // One more pixel on each side, because the averaging below spreads alpha one pixel past the
    // picture's edge.
    const int w = pw + 2, h = ph + 2;
    // Summed-area table of the alpha grid, one row and column of zeros ahead.
    std::vector<uint32_t> sums(size_t(w + 1) * size_t(h + 1), 0);
    auto at = [&](int c, int r) -> uint32_t& {
        return sums[size_t(r) * size_t(w + 1) + size_t(c)];
    };
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // The added rim counts as transparent, and GetAlpha is not asked for a position such
            // as -1 outside the picture.
            const bool inside = c >= 1 && c <= pw && r >= 1 && r <= ph;
            const uint32_t a = inside ? uint32_t(picture.GetAlpha(c - 1, r - 1)) : 0;
            // Each entry holds the total of the cells above and to the left, this one included.
            // The left and upper totals both contain the diagonal one, so it is taken off once.
            at(c + 1, r + 1) = a + at(c, r + 1) + at(c + 1, r) - at(c, r);
        }
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // A window of three by three around the pixel, cut at the grid's edges: nine cells
            // inside, six along a side and four in a corner.
            const int c0 = c > 0 ? c - 1 : 0, c1 = c + 1 < w ? c + 1 : w - 1;
            const int r0 = r > 0 ? r - 1 : 0, r1 = r + 1 < h ? r + 1 : h - 1;
            // Four lookups give the window's total whatever its size. The arithmetic is unsigned,
            // so even if the running totals wrap on a huge picture, the wrap cancels out and the
            // small window total is right.
            const uint32_t sum = at(c1 + 1, r1 + 1) - at(c0, r1 + 1) - at(c1 + 1, r0) + at(c0, r0);
            const uint32_t cells = uint32_t((c1 - c0 + 1) * (r1 - r0 + 1));
            // The mean goes into the top byte as alpha, and the colour bits stay 0, which is
            // black. For a large picture with alpha 255 throughout, the grid's corner gets 255 / 4
            // = 63, the middle of a side 765 / 6 = 127, and the inside 255. Dividing by the cells
            // really covered keeps the cut windows from coming out too faint.
            pixels[size_t(r) * size_t(w) + size_t(c)] = (sum / cells) << 24;
        }
    *width = w;
    *height = h;
    return pixels;
}
