// The maker of the frame scene's message boxes.
#include "side_panel/scene_box_maker.h"

#include <memory>

#include "framework/scene_makers.h"
#include "side_panel/quit_request_box.h"
#include "side_panel/reason_input_box.h"
#include "side_panel/sys_msg_box.h"

namespace {

// Makes the scene's boxes as children of the owner the scene names. Each maker method adds the new
// box to the owner first and builds it second; if building returns 0 the box is removed again, so
// the caller gets either a built box or null. The class keeps no state, which lets one installed
// instance serve every request.
class SysMsgBoxMaker : public SceneBoxMaker {
public:
    EntityBase* MakeMessageBox(EngineObject* owner, const SceneBoxArgs& a) override {
        auto* box = new CSysMsgBox;
        owner->AddObject(box);
        if (!box->Create(a.text.c_str(), a.ok, a.cancel, a.seconds, a.style, a.face.c_str(),
                         a.okPicture.c_str(), a.cancelPicture.c_str())) {
            owner->RemoveObject(box, true);
            return nullptr;
        }
        return box;
    }
    void SetBoxUrl(EntityBase* box, const std::string& url, int sign) override {
        // The reason and quit boxes derive from CSysMsgBox and pass this cast too; null or an
        // entity of another class is ignored.
        if (auto* msgBox = dynamic_cast<CSysMsgBox*>(box)) msgBox->SetUrl(url.c_str(), sign);
    }
    EntityBase* MakeReasonBox(EngineObject* owner, const std::string& text, const EventRecord* ok,
                              const EventRecord* cancel, int lines, int maxBytes) override {
        auto* box = new CReasonInputBox;
        owner->AddObject(box);
        if (!box->Show(text.c_str(), ok, cancel, lines)) {
            owner->RemoveObject(box, true);
            return nullptr;
        }
        // The limit follows Show because SetMaxLength has no effect until the box has its edit.
        box->SetMaxLength(maxBytes);
        return box;
    }
    EntityBase* MakeQuitRequestBox(EngineObject* owner, const std::string& name,
                                   const std::string& reason, const std::string& picture,
                                   const EventRecord* ok, const EventRecord* cancel,
                                   int seconds) override {
        auto* box = new CQuitRequestBox;
        owner->AddObject(box);
        if (!box->Show(name.c_str(), reason.c_str(), picture.c_str(), ok, cancel, seconds)) {
            owner->RemoveObject(box, true);
            return nullptr;
        }
        return box;
    }
};

}  // namespace

void InstallSceneBoxes() {
    // Ownership of the maker passes to the scene's side here.
    InstallSceneBoxMaker(std::make_unique<SysMsgBoxMaker>());
}
