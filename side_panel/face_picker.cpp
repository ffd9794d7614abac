// The emoticon picker's pages, hover preview and clicks, and the reader of its index.
#include "side_panel/face_picker.h"

#include <charconv>

#include "engine/canvas_entity.h"
#include "engine/input_state.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "side_panel/side_panel_commands.h"

namespace {

// Parts of the grid move, stack, hide and go with it; they show only when the picker says so.
constexpr uint32_t kPartLink = LINK_OWNED | LINK_INVALIDATE | LINK_Z | LINK_MOVE | LINK_HIDE;
constexpr int kPreviewBox = 64;
// Starting at 15, the face covers rows 15 to 62 of the 64-pixel box and leaves the last row to the
// border.
constexpr int kPreviewFace = 48;
constexpr int kLabelTop = 2;
// The face stands under the label written across the box's top: were it centred in the box it
// would cover the label's lower half.
constexpr int kPreviewFaceTop = 15;

std::string_view Trim(std::string_view s) {
    const char* blanks = " \t\r\n";
    const size_t from = s.find_first_not_of(blanks);
    // Blank or empty text ends here, since there is no last character to cut at. The result points
    // into the caller's text.
    if (from == std::string_view::npos) return {};
    return s.substr(from, s.find_last_not_of(blanks) - from + 1);
}

}  // namespace

// Entries are "name=number", separated by '|'. " 0001 = 5 |x|=3" yields one face: name "0001",
// code "#0001", number 5; "x" has no '=' and "=3" has no name. Order and duplicates are kept. The
// names are copied, so the text may go away afterwards.
std::vector<FaceEntry> ParseFaceIndex(std::string_view text) {
    std::vector<FaceEntry> faces;
    while (!text.empty()) {
        const size_t bar = text.find('|');
        const std::string_view entry = text.substr(0, bar);
        // The last entry has no '|' after it; the rest becomes empty and the loop ends.
        text = bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
        const size_t equals = entry.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view name = Trim(entry.substr(0, equals));
        const std::string_view value = Trim(entry.substr(equals + 1));
        if (name.empty()) continue;
        int number = 0;
        // On a value that is no number from_chars leaves the 0 set above.
        std::from_chars(value.data(), value.data() + value.size(), number);
        faces.push_back(FaceEntry{std::string(name), "#" + std::string(name), number});
    }
    return faces;
}

CFacePicker::~CFacePicker() = default;

void CFacePicker::Create(int columns, int rows, int cellSize, int margin) {
    // The grid is built once: a later call returns here, and SetGrid changes the size instead.
    if (columns <= 0 || rows <= 0 || m_grid) return;
    m_columns = columns;
    m_rows = rows;
    m_cellSize = cellSize;
    m_margin = margin;
    const int p = GetPitch();
    m_grid = CreateCanvas(columns * p, rows * p, 0xFFFFFF);
    if (!m_grid) return;
    m_highlight = CreateCanvas(p, p, 0xff00ff);
    if (m_highlight) {
        // The canvas is filled with its transparent colour, so just the border drawn next shows
        // over a face.
        m_highlight->SetColorKey(0xff00ff);
        m_highlight->Clear();
        m_highlight->DrawBorder(0xFF0000, 1);
        m_highlight->SetZ(m_grid->GetZ() + 0.001);
        m_highlight->Hide();
        m_grid->AddChild(m_highlight, kPartLink);
    }
    const struct {
        PictureButton** button;
        const char* picture;
        int code;
    } pages[] = {{&m_prev, "pnf向前翻页", CMD_FACE_PAGE_BACK},
                 {&m_next, "pnf向后翻页", CMD_FACE_PAGE_NEXT}};
    for (const auto& page : pages) {
        PictureView view;
        GetRes(&view, page.picture, 0);
        auto* button = new PictureButton;
        GetObjectModule()->AddObject(button, nullptr);
        // The click is addressed to the picker itself and comes back through OnEvent as a page
        // command.
        EventRecord click;
        MakeEventRecord(&click, GetId(), page.code, 0, 0);
        button->Create(&view, &click, 0, 0);
        button->SetZ(m_grid->GetZ() + 0.2);
        // Unlike the highlight and the preview, the page buttons appear together with the grid.
        m_grid->AddChild(button, kPartLink | LINK_SHOW);
        *page.button = button;
    }
    Attach(m_grid, LINK_PART);
    SetTopmost();
    for (int code :
         {EVT_MOUSEMOVE, EVT_MOUSEENTER, EVT_MOUSELEAVE, EVT_LBUTTONDOWN, EVT_RBUTTONDOWN})
        ListenEvent(code);
    // The last two cells belong to the page buttons, so a grid needs at least three to show a
    // face.
    if (columns * rows < 3) {
        m_pageCount = 0;
        Hide();
    }
}

// Does not redraw; DrawPage must follow to show the face and to bring the page count up to date.
void CFacePicker::AddFace(const std::string& name, const std::string& code, int number) {
    m_faces.push_back(FaceEntry{name, code, number});
}

void CFacePicker::SetGrid(int columns, int rows) {
    if (!m_grid) return;
    m_columns = std::max(0, columns);
    m_rows = std::max(0, rows);
    const int p = GetPitch();
    // A grid without cells keeps its old canvas size instead of getting one of zero.
    if (m_columns * m_rows > 0) {
        m_grid->SetCanvasSize(m_columns * p, m_rows * p);
        m_grid->EntityBase::Resize(m_columns * p, m_rows * p);
    }
    // The old page number was counted with another capacity and may not exist in the new grid.
    m_page = 0;
    m_hovered = -1;
    if (m_columns * m_rows < 3) {
        m_pageCount = 0;
        Hide();
        return;
    }
    DrawPage();
}

void CFacePicker::DrawPage() {
    if (!m_grid || m_columns * m_rows < 3) return;
    const int p = GetPitch(), capacity = GetCapacity();
    m_grid->Clear();
    m_grid->SetPen(14803425, 1.0);
    const int w = m_columns * p, h = m_rows * p;
    for (int c = 1; c < m_columns; ++c) m_grid->DrawLine(c * p, 0, c * p, h);
    for (int r = 1; r < m_rows; ++r) m_grid->DrawLine(0, r * p, w, r * p);
    // With a capacity of 78, 100 faces give 2 pages, and no faces still give 1.
    m_pageCount = int(m_faces.size()) / capacity + 1;
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            const int cell = c + m_columns * r;
            if (cell >= capacity) continue;
            // Cell 5 of page 1 at a capacity of 78 is face 83.
            const size_t face = size_t(cell) + size_t(capacity) * size_t(m_page);
            if (face >= m_faces.size()) continue;
            PictureView view;
            GetRes(&view, ("pnfs" + m_faces[face].name).c_str(), 0);
            // A face without a small picture leaves its cell blank but can still be hovered and
            // clicked, as FaceAt goes by the index alone.
            if (view.record)
                m_grid->DrawPicture(&view, m_margin + c * p, m_margin + r * p, m_cellSize,
                                    m_cellSize, 0, 1.0);
        }
    }
    PlacePageButton(m_prev, capacity, m_page != 0);
    PlacePageButton(m_next, capacity + 1, m_page + 1 < m_pageCount);
    // Drawn last so that the pictures do not cover the outer frame.
    m_grid->DrawBorder(0, 1);
    m_grid->Invalidate();
}

void CFacePicker::PlacePageButton(PictureButton* button, int cell, bool enabled) {
    if (!button) return;
    const int p = GetPitch();
    // In 10 columns cell 78 is column 8, row 7. The button is then centred on that cell, half a
    // pitch in from its corner.
    const int c = cell % m_columns, r = cell / m_columns;
    button->MoveTo(m_grid->GetLeft() + c * p + p / 2.0, m_grid->GetTop() + r * p + p / 2.0);
    button->EnableWithEvent(enabled);
    button->Invalidate();
}

int CFacePicker::FaceAt(int x, int y) const {
    const int p = GetPitch();
    // x and y count from the picker's top left corner. Negatives are refused before the division,
    // which rounds toward zero and would put -5 in column 0.
    if (p <= 0 || x < 0 || y < 0) return -1;
    const int c = x / p, r = y / p;
    if (c >= m_columns || r >= m_rows) return -1;
    const int cell = c + m_columns * r;
    // The page buttons' cells hold no face.
    if (cell >= GetCapacity()) return -1;
    const long long face = cell + (long long)GetCapacity() * m_page;
    return face < (long long)m_faces.size() ? int(face) : -1;
}

void CFacePicker::OnHover(int x, int y) {
    if (!m_grid || x < 0 || y < 0) return;
    const int p = GetPitch();
    const int c = x / p, r = y / p;
    const int index = c + m_columns * r + GetCapacity() * m_page;
    // Moves within one cell stop here, so the preview's animation is not restarted at every step
    // of the pointer. Setting m_hovered to -1 makes the next move count as new.
    if (index == m_hovered) return;
    m_hovered = index;
    const int face = FaceAt(x, y);
    if (face < 0) {
        StopPreview();
        return;
    }
    const double z = m_grid->GetZ();
    if (m_highlight) {
        m_highlight->MoveTo(GetLeft() + c * p + p / 2.0, GetTop() + r * p + p / 2.0);
        // The parts are stacked above the grid: highlight 0.1, page buttons 0.2, preview box 0.25,
        // preview face 0.3.
        m_highlight->SetZ(z + 0.1);
        m_highlight->Show();
    }
    if (!m_previewBox) {
        m_previewBox = CreateCanvas(kPreviewBox, kPreviewBox, 0xFFFFFF);
        if (!m_previewBox) return;
        m_previewBox->SetZ(z + 0.25);
        m_grid->AddChild(m_previewBox, kPartLink);
    }
    const FaceEntry& entry = m_faces[size_t(face)];
    PictureView view;
    GetRes(&view, ("pnf" + entry.name).c_str(), 0);
    if (!m_preview && view.record) {  // made with the first large picture there is
        m_preview = CreatePicture(&view);
        if (m_preview) {
            m_preview->SetZ(z + 0.3);
            m_grid->AddChild(m_preview, kPartLink);
        }
    }
    m_previewBox->Clear();
    m_previewBox->SetFont(12, 400, "宋体");
    m_previewBox->SetPen(0xFF0000, 1.0);
    m_previewBox->DrawTextAt(kLabelTop, kLabelTop, entry.code.c_str());
    m_previewBox->DrawBorder(0, 1);
    // The box lies one pitch in from the corner away from the pointer.
    double bx = GetLeft() + p, by = GetTop() + p;
    // bx and by are the box's centre. With three columns or more, a pointer in columns 0 to 2
    // sends the box to the right side, otherwise it stays on the left. A narrower grid chooses
    // between top and bottom instead, rows 0 and 1 sending it down.
    if (m_columns >= 3) {
        if (c < 3) bx = GetRight() - p;
    } else if (r < 2) {
        by = GetBottom() - p;
    }
    m_previewBox->MoveTo(bx, by);
    m_previewBox->Show();
    m_previewBox->Invalidate();
    if (m_preview) {
        // Stopped before the handle is replaced below; the old animation could not be stopped
        // afterwards.
        StopAction(m_animation);
        m_animation = ActionHandle{};
        // by - 32 + 15 + 24 puts the face's centre 7 pixels below the box's.
        m_preview->MoveTo(bx, by - kPreviewBox / 2.0 + kPreviewFaceTop + kPreviewFace / 2.0);
        if (view.record) {
            m_preview->SetPicture(&view, false);
            // Brings a picture of whatever size to the 48 pixels the box has room for.
            m_preview->EntityBase::Resize(kPreviewFace, kPreviewFace);
            m_preview->Show();
            m_animation = ActionAnimate(m_preview, 0, -1, 0, 0, nullptr);
        } else {
            // Without a large picture the previous face must go; the box stays with the label
            // alone.
            m_preview->Hide();
        }
        m_preview->Invalidate();
    }
}

// Works before any of the parts exist. It leaves m_hovered as it is, so a caller that wants the
// same cell to show its preview again resets that too.
void CFacePicker::StopPreview() {
    if (m_highlight) m_highlight->Hide();
    StopAction(m_animation);
    m_animation = ActionHandle{};
    if (m_previewBox) m_previewBox->Hide();
    if (m_preview) m_preview->Hide();
}

void CFacePicker::Click(int x, int y, int code) {
    const int face = FaceAt(x, y);
    // A click on an empty cell leaves the picker open.
    if (face < 0) return;
    if (EntityBase* panel = FindObject("SubSystem")) {
        const std::string text = m_faces[size_t(face)].code;
        plat::POINT point{int(GetLeft()) + x, int(GetTop()) + y};
        EventRecord put;
        MakeEventRecord(&put, panel->GetId(), code, reinterpret_cast<intptr_t>(text.c_str()),
                        reinterpret_cast<intptr_t>(&point));
        // The event carries bare pointers to the local text and point, so it is delivered by a
        // direct call while both still exist; a queued event would outlive them.
        panel->OnEvent(&put);
    }
    StopPreview();
    m_hovered = -1;
    // The picker closes after a choice even when no panel was there to take the text.
    Hide();
}

void CFacePicker::OnLeftClick(int x, int y) {
    Click(x, y, CMD_PUT_INPUT_TEXT);
}

void CFacePicker::OnRightClick(int x, int y) {
    Click(x, y, CMD_PUT_INPUT_TEXT_FORCED);
}

void CFacePicker::Hide() {
    // Keeps the highlight, preview and running animation from outliving the picker, whoever hides
    // it.
    StopPreview();
    AttachableObject::Hide();
}

int CFacePicker::OnEvent(EventRecord* event) {
    const auto* input = reinterpret_cast<const InputState*>(event->param2);
    // Turns the pointer's place into one relative to the picker, as OnHover and the click methods
    // expect. The page commands are made with 0 here, so x and y stay 0 for them.
    const int x = input ? input->x - int(GetLeft()) : 0, y = input ? input->y - int(GetTop()) : 0;
    switch (event->code) {
        case EVT_MOUSELEAVE:
            // The preview goes with the highlight, and coming back to the same cell shows both.
            StopPreview();
            m_hovered = -1;
            return 1;
        case EVT_MOUSEMOVE:
            if (input) OnHover(x, y);
            return 1;
        case EVT_LBUTTONDOWN:
            if (input) OnLeftClick(x, y);
            return 1;
        case EVT_RBUTTONDOWN:
            if (input) OnRightClick(x, y);
            return 1;
        case CMD_FACE_PAGE_BACK:
            if (m_page > 0) --m_page;
            m_hovered = -1;
            DrawPage();
            return 1;
        case CMD_FACE_PAGE_NEXT:
            // m_pageCount dates from the last DrawPage; the test keeps m_page below it.
            if (m_page + 1 < m_pageCount) ++m_page;
            m_hovered = -1;
            DrawPage();
            return 1;
        default:
            return AttachableObject::OnEvent(event);
    }
}
