// The services layer of every screen object: module access, settings and clock, resources,
// object creation and lookup, removal, notices, the system board, and the tween actions with
// their groups and stops. Every call that needs a module answers 0 (or does nothing) when the
// object has no core or the core lacks that module.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/entity_base.h"
#include "engine/object_module.h"
#include "engine/picture_entity.h"
#include "engine/picture_record.h"
#include "platform/display.h"

class InputModule;
class PaintModule;
class MusicModule;
class PictureHandle;
class ResourceModule;
struct InputState;

// The size of a message box for the text: lines cut at '\n', each `heightOf`(line, width) high
// below 70 pixels of frame and buttons; the width grows from 200 by 50 while it is smaller than
// the height, up to 500.
void MessageBoxSize(const char* text, const std::function<int(const std::string&, int)>& heightOf,
                    int* width, int* height);

// The pixels of a soft shadow of the picture's frame: (frame width + 2) x (frame height + 2)
// 32-bit words, black, with the frame's alpha moved one pixel in and blurred over a 3 x 3 window
// (edges average over the cells inside). Empty when the picture has no usable frame.
std::vector<uint32_t> ShadowPixels(const PictureHandle& picture, int* width, int* height);

// The name under which the system board canvas is found again.
inline constexpr const char* kSystemBoardName = "object-systemboard";
inline constexpr const char* kSystemNoteName = "object_systemnote";

class EngineObject : public EntityBase {
public:
    EngineObject() = default;

    // Modules of the core, or null without a core or without that module.
    virtual ObjectModule* GetObjectModule() const;
    virtual ResourceModule* GetResourceModule() const;
    virtual InputModule* GetInputModule() const;
    virtual PaintModule* GetPaintModule() const;
    // Absent whenever the sound library is: every sound call then answers 0.
    virtual MusicModule* GetMusicModule() const;

    // A box with the text, sized to it, its buttons under the text, centred and faded in. The
    // box comes from the object module's message box maker: OK and Cancel buttons for the
    // records given (null: none) and a countdown of `seconds` (below 1: none). Without a maker
    // it is a plain canvas that shows no buttons and delivers neither record. Null when no box
    // can be made.
    virtual EntityBase* ShowMessageBox(const char* text, const EventRecord* ok,
                                       const EventRecord* cancel, int seconds);
    // Shows the system board with the text (null: its last contents) for `seconds` (below 1:
    // until hidden); the one board is made once and found again by its name.
    virtual EntityBase* ShowSystemBoard(const char* text, int seconds);
    // A 300 x 200 board of the engine's counts: objects, running actions, memory reserved and
    // in use, frame rate; a message box without buttons when a maker is installed. Null when
    // no board can be made.
    virtual EntityBase* ShowSystemDetails();
    // Shows (refreshed every second) or hides the note of objects, actions and frame rate.
    virtual void ShowSystemNote(bool show);
    // {setting 16, setting 17, param1, param2} sent at once when both settings are non-zero.
    virtual void SendNotice(intptr_t param1, intptr_t param2);
    virtual void HideSystemBoard();
    virtual EntityBase* FindSystemBoard();

    // The object module's view rectangle (all zero without one); returns `out`.
    virtual plat::RECT* GetViewRect(plat::RECT* out);
    // The core clock in ms; 0 without a core.
    virtual uint32_t GetTime();

    virtual void SetIntSetting(int key, int value);
    virtual int GetIntSetting(int key);  // -1 for an absent key, -2 without a core
    virtual void SetStringSetting(int key, const char* text);
    virtual const char* GetStringSetting(int key);  // null when absent or without a core

    // The first word of the loose file's key, 0 when it does not open.
    virtual int AddResourceFile(const char* path, const char* name);
    virtual int AddResourceFolder(const char* folder);
    virtual int LoadResourcePack(const char* file);
    // A pack of `length` bytes in memory; the entries are copied, the caller keeps its block.
    virtual int LoadResourcePackMem(const void* block, size_t length);
    // The resource module knows the name and gives data for it.
    virtual bool HasRes(const char* name);

    // The back buffer's size, 0 without a paint module.
    virtual int GetViewWidth();
    virtual int GetViewHeight();
    // The paint module's view of the picture's frame, all zero when it is unknown; a missing
    // picture or a bad frame goes to the run log. Returns `out`.
    virtual PictureView* GetRes(PictureView* out, const char* name, int frame);
    // Drops the cached picture, with `alsoData` its resource data first.
    virtual int UnloadRes(const char* name, bool alsoData);
    // Frame 0 of the picture written as a .pps file.
    virtual bool SaveResAsPps(const char* name, const char* file);
    // Draws the view's frame straight into the back buffer, centred in the box; a width or
    // height below 1 takes the engine's view width or height.
    virtual int PaintPicture(const PictureView* view, int left, int top, int width, int height,
                             double angle);
    virtual int FillScreen(uint32_t color);
    virtual int RedrawAll();

    virtual EntityBase* CreateEntity();
    virtual PictureEntity* CreatePicture(const PictureView* view);
    virtual CanvasEntity* CreateCanvas(int width, int height, uint32_t backColor);
    // A soft black shadow of the object's picture, 2 pixels right of and below it and just
    // behind it, moving with it; null when the object shows no usable picture.
    virtual CanvasEntity* CreateShadow(EntityBase* object);
    virtual EntityBase* FindObject(const char* name);
    virtual EntityBase* GetObjectById(int id);
    // Deferred: hidden now and removed by the action scheduler's next pass; otherwise removed
    // and deleted before returning. An object removing itself is always deferred, since its own
    // code is still running.
    virtual void RemoveObject(EntityBase* object, bool deferred);

    // Input: the listener that gets every mouse and key event first, the modal object, hover,
    // focus and the cursor. Each does nothing (or answers 0) without an input module.
    virtual void BindListenerEvent(int inputCode, const EventRecord* event);
    virtual void UnbindListenerEvent(int inputCode);
    // Answers the previous listener's id.
    virtual int SetInputListener(int id);
    virtual void SetModalObject(int id);
    virtual void RefreshHover();
    virtual void SetCursor(plat::HCURSOR cursor);
    // Shows the cursor of a cursor or icon file; a file that cannot be loaded leaves the cursor
    // as it is rather than taking it away.
    virtual void SetCursorFile(const char* file);
    virtual void ShowCursor(bool show);
    virtual void BindListenerEventAlt(int inputCode, const EventRecord* event) {
        BindListenerEvent(inputCode, event);
    }
    virtual void UnbindListenerEventAlt(int inputCode) { UnbindListenerEvent(inputCode); }
    // Answers the previous focus id, or 0 when the focus does not change.
    virtual int SetFocus(int id);
    virtual int SetInputListenerAlt(int id) { return SetInputListener(id); }
    // Copies the current input state; 0 (and `out` untouched) without an input module.
    virtual int GetInputState(InputState* out);

    // Plays the sound named by the file title of `name` `count` times (0 or less: until
    // stopped); `done` is delivered when it ends or is stopped. Answers the channel, 0 when
    // nothing plays.
    virtual int PlaySoundEffect(const char* name, int count, const EventRecord* done);
    virtual int StopSound(int channel);  // channel 0 is the MIDI player
    virtual int ResumeSound(int channel, int restart);
    virtual int PauseSound(int channel);
    virtual void FreeSound(const char* name);
    virtual int StopAllSounds();
    virtual int SetSoundMute(bool mute);

    // Action groups and stops; each posts one message to the object module.
    virtual ActionGroup* BeginGroup();
    virtual ActionGroup* NextGroup();
    virtual void EndGroup();
    virtual void StopGroup(ActionGroup* group);
    virtual void StopActions(int objectId);
    virtual void StopAction(ActionHandle handle);

    virtual uint32_t GetMinActionPeriod() const { return 30; }

    // The action creators. Each posts its action, which starts in a later engine frame, and
    // returns its handle, or a zero handle when it refuses its arguments or has no object module.
    virtual ActionHandle ActionBlink(EntityBase* target, double step, int count, uint32_t period,
                                     double upper, double lower, const EventRecord* done);
    virtual ActionHandle ActionRotateTo(EntityBase* target, double step, double angle,
                                        uint32_t period, const EventRecord* done);
    virtual ActionHandle ActionFadeTo(EntityBase* target, double step, double alpha,
                                      uint32_t period, const EventRecord* done);
    virtual ActionHandle ActionShow(EntityBase* target, bool show, const EventRecord* done);
    virtual ActionHandle ActionMoveTo(EntityBase* target, int x, int y, double speed,
                                      double acceleration, double maxSpeed,
                                      const EventRecord* done);
    virtual ActionHandle ActionDelay(uint32_t ms, const EventRecord* done);
    virtual ActionHandle ActionTimeout(int ms, const EventRecord* done);
    virtual ActionHandle ActionRepeatEvent(uint32_t period, int count, const EventRecord* event);
    // Frame animation of the target's picture (modes 0-4).
    virtual ActionHandle ActionAnimate(EntityBase* target, int mode, int n, int startFrame,
                                       uint32_t period, const EventRecord* done);
    virtual ActionHandle ActionPlaySound(const char* name, int count, const EventRecord* done);
    virtual ActionHandle ActionRemove(EntityBase* target, const EventRecord* done);
    virtual ActionHandle ActionResizeTo(EntityBase* target, int fromW, int fromH, int toW, int toH,
                                        int stepW, int stepH, const EventRecord* done);
    // Turns the target over: it narrows to nothing, shows `other` and widens back.
    virtual ActionHandle ActionFlip(EntityBase* target, int step, int total,
                                    const PictureView* other, uint32_t period,
                                    const EventRecord* done);
    virtual ActionHandle ActionCall(void (*function)(void*), const void* args, uint32_t length);

    // The core lock, for code that touches engine objects outside the engine frame.
    void LockCore();
    void UnlockCore();

private:
    // Fills the common fields of a fresh node; null without an object module or a free node.
    ActionNode* NewActionNode(EntityBase* target, uint32_t period, ActionCallback step,
                              const EventRecord* done);
    ActionHandle PostAction(ActionNode* node);
    void PostToObjects(int32_t code, intptr_t param);
};
