// A picture font that shows an integer with the digit glyphs of one picture (frames 0 to 9), an
// optional suffix text after it, and a rolling count toward a target:
//     auto* score = new PictureNumber;
//     AddObject(score);
//     score->LoadDigits("ScoreDigits", PFF_RIGHT);
//     score->SetValue(120);
//     score->RollTo(300, 10, 40, &done);  // 130, 140, ... 300, then `done`
// A suffix set with SetSuffix shows from the next change of the value on.
#pragma once
#include <string>

#include "engine/object_module.h"
#include "engine_ui/picture_font.h"

class PictureNumber : public PictureFont {
public:
    PictureNumber() = default;

    // Cells of twice the picture's width: a digit takes the picture's own width.
    virtual void LoadDigits(const char* pictureName, uint32_t flags);
    virtual int GetValue() const { return m_value; }
    virtual void SetValue(int value);
    virtual void SetSuffix(const char* suffix);
    virtual void ClearSuffix();
    virtual void AddValue(int delta);
    virtual void Refresh();
    // Moves the shown value toward the target by |step| (0: by 1) every `period` ms (0: 30),
    // snaps to it within one step and then sends `completion`. A zero handle when the object
    // module gives no action.
    virtual ActionHandle RollTo(int target, int step, int period, const EventRecord* completion);
    virtual void StopRolling();

    // One period of a roll: true once the target is shown.
    bool RollStep(int target, int step);

private:
    int m_value = 0;
    std::string m_suffix;
};
