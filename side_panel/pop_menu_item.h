// One entry of the side panel's pop-up menu: a text button drawn with its own colours (normal,
// hover, pressed or inverted, faded when disabled), an optional icon left of the caption, an
// optional bold caption and a two-tone separator line under it; linked to the next entry.
#pragma once
#include <cstdint>

#include "engine/picture_record.h"
#include "engine_ui/text_button.h"

class CPopMenuItem : public TextButton {
public:
    CPopMenuItem() = default;

    void DrawState(int look) override;
    void SetTextColor(uint32_t color) override;

    virtual void SetIcon(const PictureView& icon);
    virtual void SetSeparator(int on);
    // Values above 0 only.
    virtual void SetTextX(int x);
    virtual void SetBold(int bold);
    // A pressed colour of 0 inverts the item instead.
    virtual void SetBackColors(uint32_t normal, uint32_t hover, uint32_t pressed);
    virtual void SetSeparatorColors(uint32_t dark, uint32_t light);
    virtual void SetSeparatorInset(int inset);
    // The icon's height when it is 1 to 23, else 24.
    virtual int GetIconSize();

    CPopMenuItem* GetNext() const { return m_next; }
    void SetNext(CPopMenuItem* next) { m_next = next; }
    int HasSeparator() const { return m_separator; }
    int GetTextX() const { return m_textX; }
    int GetFontSizeOfItem() const { return GetFontSize(); }
    uint32_t GetTextColor() const { return m_textColor; }

private:
    CPopMenuItem* m_next = nullptr;
    int m_separator = 0;
    PictureView m_icon;
    int m_textX = 40;
    int m_separatorInset = 4;
    uint32_t m_textColor = 0;
    uint32_t m_normalBack = 0xF0F0F0;
    uint32_t m_hoverBack = 0xCBDADC;
    uint32_t m_pressedBack = 0;
    uint32_t m_separatorDark = 0xA0A0A0;
    uint32_t m_separatorLight = 0xFFFFFF;
    int m_bold = 0;
};
