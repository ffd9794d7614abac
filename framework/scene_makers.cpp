// The installed makers of the scene's boxes, splitter and replay boards.
#include "framework/scene_makers.h"

#include "engine/engine_object.h"
#include "framework/advert_web_window.h"

namespace {

// The slot is built empty on the first call, so an install during another file's static
// initialisation still finds it ready.
std::unique_ptr<SceneBoxMaker>& BoxMaker() {
    static std::unique_ptr<SceneBoxMaker> maker;
    return maker;
}
std::unique_ptr<SplitterMaker>& SplitMaker() {
    static std::unique_ptr<SplitterMaker> maker;
    return maker;
}
std::unique_ptr<ReplayBoardMaker>& BoardMaker() {
    static std::unique_ptr<ReplayBoardMaker> maker;
    return maker;
}

}  // namespace

void StartAdvertBar(EngineObject* advertBar) {
    // The cast gives null for a null pointer as well as for another type, so one test covers both.
    if (auto* advert = dynamic_cast<CAdvertWebWindow*>(advertBar)) advert->NavigateAdvert();
}

void InstallSceneBoxMaker(std::unique_ptr<SceneBoxMaker> maker) {
    // Move assignment destroys the maker held before, so pointers got from GetSceneBoxMaker
    // earlier dangle.
    BoxMaker() = std::move(maker);
}
void InstallSplitterMaker(std::unique_ptr<SplitterMaker> maker) {
    SplitMaker() = std::move(maker);
}
void InstallReplayBoardMaker(std::unique_ptr<ReplayBoardMaker> maker) {
    BoardMaker() = std::move(maker);
}
SceneBoxMaker* GetSceneBoxMaker() {
    return BoxMaker().get();
}
SplitterMaker* GetSplitterMaker() {
    return SplitMaker().get();
}
// Lends the pointer while the slot keeps ownership; null until a maker is installed.
ReplayBoardMaker* GetReplayBoardMaker() {
    return BoardMaker().get();
}
