// The makers of the objects the frame scene and the table view base show but do not build:
// the system message boxes and the splitter bar of the side panel, and the replay boards of
// the services. Those layers sit above the framework, so each installs its maker once at
// start-up (InstallSceneBoxMaker, InstallSplitterMaker, InstallReplayBoardMaker); tests
// install recording makers. Without a maker the scene goes on without the object: no box is
// shown, the splitter is open and 0 pixels wide, no replay board is made.
//
//     class SidePanelBoxes : public SceneBoxMaker { ... };
//     InstallSceneBoxMaker(std::make_unique<SidePanelBoxes>());
#pragma once
#include <memory>
#include <string>

#include "engine/event_record.h"

class EngineObject;
class EntityBase;

// What a message box is built with; null records give no command.
struct SceneBoxArgs {
    std::string text;
    const EventRecord* ok = nullptr;
    const EventRecord* cancel = nullptr;
    int seconds = 0;
    int style = 0;
    std::string face;
    std::string okPicture;
    std::string cancelPicture;
};

class SceneBoxMaker {
public:
    virtual ~SceneBoxMaker() = default;
    // A new box added as an engine object by `owner` and built with the arguments; null when
    // none can be made.
    virtual EntityBase* MakeMessageBox(EngineObject* owner, const SceneBoxArgs& args) = 0;
    // The web address the box opens when OK is pressed.
    virtual void SetBoxUrl(EntityBase* box, const std::string& url, int sign) = 0;
    // The own player's reason box: the text over an edit of `lines` lines taking at most
    // `maxBytes` bytes; OK sends `ok` with a new[] copy of the typed text in param1.
    virtual EntityBase* MakeReasonBox(EngineObject* /*owner*/, const std::string& /*text*/,
                                      const EventRecord* /*ok*/, const EventRecord* /*cancel*/,
                                      int /*lines*/, int /*maxBytes*/) {
        return nullptr;
    }
    // Another player's force-quit request with his name, reason and portrait picture; the
    // countdown of `seconds` refuses when it runs out.
    virtual EntityBase* MakeQuitRequestBox(EngineObject* /*owner*/, const std::string& /*name*/,
                                           const std::string& /*reason*/,
                                           const std::string& /*picture*/,
                                           const EventRecord* /*ok*/, const EventRecord* /*cancel*/,
                                           int /*seconds*/) {
        return nullptr;
    }
};

class SplitterMaker {
public:
    virtual ~SplitterMaker() = default;
    // A new splitter bar added as an engine object by `owner`.
    virtual EntityBase* MakeSplitter(EngineObject* owner) = 0;
    virtual bool IsCollapsed(EntityBase* splitter) = 0;
    virtual void SetCollapsed(EntityBase* splitter, bool collapsed) = 0;
    // Draws the bar and its arrow again at its present size.
    virtual void Redraw(EntityBase* splitter) = 0;
};

class ReplayBoardMaker {
public:
    virtual ~ReplayBoardMaker() = default;
    // A new board of format 1 or 2 added as an engine object by `owner`.
    virtual EntityBase* MakeReplayBoard(EngineObject* owner, int format) = 0;
    virtual void SetMaxDelay(EntityBase* board, int ms) = 0;
    // The replay file the board plays (the table view gives it in replay mode).
    virtual void SetReplayFile(EntityBase* /*board*/, const std::string& /*path*/) {}
};

// Each replaces the maker before it; null removes it.
// The side panel's advert bar gets its start call from the main window once the scene is laid
// out, through the bar's CAdvertWebWindow interface (nothing for another object or none).
void StartAdvertBar(EngineObject* advertBar);

void InstallSceneBoxMaker(std::unique_ptr<SceneBoxMaker> maker);
void InstallSplitterMaker(std::unique_ptr<SplitterMaker> maker);
void InstallReplayBoardMaker(std::unique_ptr<ReplayBoardMaker> maker);
SceneBoxMaker* GetSceneBoxMaker();
SplitterMaker* GetSplitterMaker();
ReplayBoardMaker* GetReplayBoardMaker();
