// One entry of a pop-up menu: a text button with the menu's looks (normal; bold over a blue
// veil with a blue-violet border when hovered; that look inverted when pressed; faded when
// disabled) and the link to the next entry of its menu.
#pragma once

#include "engine_ui/text_button.h"

class MenuItem : public TextButton {
public:
    MenuItem() = default;

    void DrawState(int look) override;

    MenuItem* GetNext() const { return m_next; }
    void SetNext(MenuItem* next) { m_next = next; }

private:
    MenuItem* m_next = nullptr;
};
