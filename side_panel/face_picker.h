// The emoticon picker: a grid of small face pictures, one page at a time, whose last two cells
// are the page buttons. The face under the pointer is framed and previewed large and animated in
// a box one pitch in from the corner away from the pointer; a left click puts "#" + name into the
// chat input (CMD_PUT_INPUT_TEXT to "SubSystem"), a right click puts it even into an empty input
// (CMD_PUT_INPUT_TEXT_FORCED). The faces come from the index "表情索引.text":
//
//     auto* picker = new CFacePicker;
//     objects->AddObject(picker, nullptr);
//     picker->Create(10, 8, 32, 2);                    // 80 cells of pitch 36, 78 faces a page
//     for (const FaceEntry& f : ParseFaceIndex(text)) picker->AddFace(f.name, "#" + f.name,
//     f.number); picker->DrawPage();
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/attachable_object.h"
#include "engine/object_module.h"

class CanvasEntity;
class PictureButton;
class PictureEntity;

struct FaceEntry {
    std::string name;
    std::string code;
    int number = 0;
};

// The entries of an emoticon index: "name=number" separated by '|'; entries without '=' or
// without a name are skipped, blanks and line ends around an entry's parts are dropped.
std::vector<FaceEntry> ParseFaceIndex(std::string_view text);

class CFacePicker : public AttachableObject {
public:
    ~CFacePicker() override;

    virtual void Create(int columns, int rows, int cellSize, int margin);
    virtual void AddFace(const std::string& name, const std::string& code, int number);
    virtual void DrawPage();
    virtual void SetGrid(int columns, int rows);
    // Positions relative to the picker's left and top.
    virtual void OnHover(int x, int y);
    virtual void OnLeftClick(int x, int y);
    virtual void OnRightClick(int x, int y);

    void Hide() override;
    int OnEvent(EventRecord* event) override;

    int GetPage() const { return m_page; }
    int GetPageCount() const { return m_pageCount; }
    int GetPitch() const { return m_cellSize + 2 * m_margin; }
    int GetCapacity() const { return m_columns * m_rows - 2; }
    const std::vector<FaceEntry>& Faces() const { return m_faces; }
    PictureButton* GetPrevButton() const { return m_prev; }
    PictureButton* GetNextButton() const { return m_next; }
    CanvasEntity* GetGrid() const { return m_grid; }
    CanvasEntity* GetHighlight() const { return m_highlight; }
    CanvasEntity* GetPreviewBox() const { return m_previewBox; }
    PictureEntity* GetPreview() const { return m_preview; }
    int GetHovered() const { return m_hovered; }
    ActionHandle GetPreviewAnimation() const { return m_animation; }

private:
    // The face index of a cell on this page, -1 for a page button's cell or an empty one.
    int FaceAt(int x, int y) const;
    void Click(int x, int y, int code);
    void StopPreview();
    void PlacePageButton(PictureButton* button, int cell, bool enabled);

    CanvasEntity* m_grid = nullptr;
    CanvasEntity* m_highlight = nullptr;
    CanvasEntity* m_previewBox = nullptr;
    PictureEntity* m_preview = nullptr;
    PictureButton* m_prev = nullptr;
    PictureButton* m_next = nullptr;
    ActionHandle m_animation;
    int m_page = 0;
    int m_pageCount = 0;
    int m_columns = 0;
    int m_rows = 0;
    int m_cellSize = 0;
    int m_margin = 0;
    int m_hovered = -1;
    std::vector<FaceEntry> m_faces;
};
