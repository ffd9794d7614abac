// The engine's view for formatted text: chat lines, notices, labels and, through the edit box,
// typed text. Markup appended to it becomes one positioned run per character or inline object,
// laid out in lines of the view's width with fixed cells (half the font size for a one-byte
// character, the whole size for a two-byte one); the oldest lines go beyond the line limit; the
// view scrolls by wheel, keys or its scroll bar and redraws lazily into a text canvas above a
// background canvas.
//
//     auto* view = new RichText;
//     objects->AddObject(view, nullptr);
//     view->Create(300, 200, RTV_SCROLLBAR | RTV_AUTOSCROLL | RTV_LINKS, 0);
//     view->AppendText("<c=255>红字<>普通 <url_text=https://example.com,链接>\n");
//
// Markup: '#' escapes '#', '/', '<' and '>' and sets colours with B, G, K, R, W and Y; tags in
// angle brackets set "c=", "color=", "size=", "e=b", "e=u", "e=i", "face=", make links
// ("url=", "url_text=", "url_load="), insert pictures ("z="), animations ("m=") and buttons
// ("url_btn="); "<>" goes back to the style the call began with, and every call ends in it.
// Derived views replace the parsers to add attributes and emoticons.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/attachable_object.h"
#include "engine/memory_pool.h"
#include "engine/picture_record.h"

// Makes outside text safe to put into markup: a bare '<' or '>' becomes "#<" or "#>", so no tag
// can start; the escapes the text already holds ("##", "#/", "#<", "#>") stay as they are, and so
// do '#' emoticon and colour codes. Any byte above 0x80 takes the next one with it, as the
// scanner reads characters, so a trail byte never starts or ends an escape. The result can be
// followed by markup: a last lone '#' becomes "##" and a last lone lead byte is dropped.
std::string EscapeMarkup(const std::string& text);

class CanvasEntity;
class InlineObject;
class LinkObject;
class ScrollBar;

// View flags.
enum : uint32_t {
    RTV_SCROLLBAR = 0x1,
    RTV_AUTOSCROLL = 0x2,
    RTV_SELECTABLE = 0x4,
    RTV_EXTRA = 0x8,
    RTV_BACKPICTURE = 0x100,
    RTV_BACKCOLOR = 0x200,
    RTV_LINKS = 0x400,
    RTV_URLLOAD = 0x800,
    RTV_HORIZONTAL = 0x2000,
    RTV_CARET = 0x4000,
    RTV_AUTOHEIGHT = 0x8000,
    RTV_MASKED = 0x10000,
    RTV_IMMEDIATE = 0x20000,
    RTV_HISTORY = 0x40000,
    RTV_HIDE_ON_BLUR = 0x80000,
    RTV_SUBMIT_ON_CHANGE = 0x100000,
};

// Run flags.
enum : uint32_t {
    RUN_SINGLE = 0x1,
    RUN_DOUBLE = 0x2,
    RUN_OBJECT = 0x8,
    RUN_ITALIC = 0x10,
    RUN_UNDERLINE = 0x20,
    RUN_BOLD = 0x80,
    RUN_URL_TEXT = 0x100,
    RUN_BUTTON = 0x200,
    RUN_LINK_START = 0x400,
    RUN_LINK_END = 0x800,
    RUN_NEWLINE = 0x1000,
    RUN_LINK = 0x2000,
    RUN_NODRAW = 0x4000,
    RUN_HIDDEN = 0x8000,
};

// Commands the view handles.
enum : int32_t {
    CMD_RICHTEXT_REDRAW = 80000002,
    CMD_RICHTEXT_COPY = 80000003,
    CMD_RICHTEXT_POINT = 80000004,
    CMD_RICHTEXT_CLEAR = 80000005,
    CMD_RICHTEXT_OPEN_LINK_RUN = 80000006,
    CMD_RICHTEXT_OPEN_URL = 80000007,     // param1: the text, valid while it is handled
    CMD_RICHTEXT_APPEND_FREE = 80000008,  // param1: markup in a new char[] block, freed once
};

// Sent to inline objects (directly) with the view's width and height.
inline constexpr int32_t MSG_OBJECT_RESIZE = 1050;

inline constexpr int kRichTextFaces = 20;
inline constexpr int kFaceBytes = 32;

// One character or inline object of the text, in content coordinates.
struct TextRun {
    int32_t x = 0;
    int32_t y = 0;  // top of the run's box; runs sit on the bottom of their line
    uint16_t width = 0;
    uint16_t height = 0;
    int32_t lineTop = 0;
    int32_t spacing = 0;  // extra advance after the run
    uint32_t flags = 0;
    uint32_t code = 0;  // the character (two bytes little-endian) or the object id
    uint32_t color = 0;
    const char* font = nullptr;  // an entry of the view's face table, or none
    TextRun* next = nullptr;

    int Bottom() const { return y + height; }
    int Right() const { return x + width + spacing; }
};

// The LOGFONT-shaped font record of the current style; height and face take part in runs.
struct RichFont {
    int32_t height = 0;
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    char faceName[kFaceBytes] = {};
};
static_assert(sizeof(RichFont) == 60);

struct TextStyle {
    RichFont font;
    uint32_t color = 0x010101;
    uint32_t runFlags = 0;
};

class RichText : public AttachableObject {
public:
    RichText();
    ~RichText() override;

    // ---- building and layout ----
    // Answers 1, or 0 when the layers cannot be made (no object module, a side below 1).
    virtual int Create(int width, int height, uint32_t flags, int number);
    virtual void CreateExtraObject() {}
    virtual ScrollBar* AttachScrollBar();
    virtual int DrawBackground();
    // The text area's new size: nothing for a side of 0 or less or before Create.
    virtual void Resize(int width, int height);
    virtual int Refresh();
    virtual int SetMaxLines(int count);
    virtual int ResizeCanvas(int width, int height);
    virtual int SetBackColor(uint32_t color);
    virtual void SetBackPicture(const char* name);
    virtual int DrawPicture(const PictureView* view, int x, int y, int srcX, int srcWidth);
    virtual bool ParseStyleTag(std::string body);
    virtual bool ParseObjectTag(std::string body);
    virtual int AddFont(const char* face);
    virtual int GetViewWidth() const { return m_viewWidth; }
    virtual int GetViewHeight() const { return m_viewHeight; }
    virtual double GetContentDepth() const;
    virtual int GetRunCount() const { return m_runCount; }
    virtual void AppendAndFree(char* text);
    virtual int AppendText(const char* text);
    virtual void AppendObject(EntityBase* object);
    virtual void AppendMarkup(const char* text);
    virtual int EnsureVisible();
    virtual void RequestRedraw();
    virtual int Clear();
    virtual int UpdateScrollBar();
    virtual void OpenUrl(const char* url);
    virtual void LineUp() { ScrollUp(); }
    virtual void LineDown() { ScrollDown(); }
    virtual int OnUrlLoad(const std::string& first, const std::string& second, int number,
                          const std::string* text);
    virtual void OnPointCommand(int, int) {}
    virtual void RemoveObjectRun(TextRun* run);

    // ---- run editing ----
    virtual void DeleteBackward();
    virtual void DeleteForward();
    virtual void DeleteRunAt(int index);
    virtual void DeleteRuns(TextRun* from, TextRun* to);
    virtual void DeleteRun(TextRun* run);
    // The run of the inline object; without `deleteObject` the object stays alive.
    virtual void RemoveObject(int objectId, bool deleteObject);
    using EngineObject::RemoveObject;
    virtual void HideRunAt(int index);
    virtual void ShowRunAt(int index);
    virtual void ShowAllRuns();

    // ---- pointer, selection, caret and cursor ----
    virtual void OnMouseMove(int x, int y);
    virtual void OnMouseDown(int x, int y);
    virtual void OnMouseDrag(int x, int y);
    virtual void OnMouseUp(int x, int y);
    virtual void OnDoubleClick(int x, int y);
    virtual void OnKeyDown(int key, int data);
    virtual void OnKillFocus();
    virtual void CreateCaret();
    virtual int UpdateCaret(TextRun* run);
    virtual void HideCaret();
    virtual void ShowHandCursor();
    virtual void ShowArrowCursor();

    // ---- drawing ----
    virtual void Redraw(bool useCache);
    virtual void ClientToContent(plat::POINT* point) const;
    virtual void ApplyLimit();
    virtual plat::POINT LayoutRuns(int startX, int lineTop, TextRun* first, int count);

    // Replaced from the entity: the layers and objects follow, and the clip goes with them.
    void MoveBy(double dx, double dy) override;
    void Scale(double sx, double sy) override;
    // A drag on the background moves the whole view, not the background alone.
    void SetDraggable(bool on) override;
    int OnEvent(EventRecord* event) override;

    // ---- style ----
    void SetTextColor(uint32_t color) {
        m_style.color = color;
        SetCaretColor(color);
    }
    // Below 1 becomes 1: a size of 0 would give runs no width, and a negative one 65535.
    void SetFontSize(int size);
    int GetFontSize() const { return m_style.font.height; }
    // Factor at or above 0: lines advance by (1 + factor) x height. SetLineSpacing(n) makes
    // them advance by height + |n| pixels.
    void SetLineSpacingFactor(double factor) { m_lineSpacing = factor; }
    void SetLineSpacing(int pixels) { m_lineSpacing = -double(pixels < 0 ? -pixels : pixels); }
    void SetLetterSpacing(int pixels) { m_letterSpacing = pixels < 0 ? -pixels : pixels; }
    void EnableLinks(bool on);
    // The cap of sizes set by tags and SetFontSize (at least 1).
    void SetMaxFontSize(int size) { m_maxFontSize = size < 1 ? 1 : size; }
    void SetTextOffset(int x, int y);
    void SetViewFlags(uint32_t flags);
    uint32_t GetFlags() const { return m_flags; }
    TextStyle& Style() { return m_style; }

    // ---- runs ----
    // One character at p: 1 or 2 bytes used (a lead byte before the terminator is dropped).
    int AddCharRun(const char* p);
    void MapObject(TextRun* run, int objectId);
    TextRun* MakeObjectRun(EntityBase* object);
    void AppendRun(TextRun* run);
    void FlushRuns();
    void Relayout();
    void RecountLines();
    TextRun* DetachFrom(TextRun* run);
    void AttachRuns(TextRun* list);
    void ResizeObjects();

    // ---- scrolling and redraw ----
    void SetScrollOffset(int offset);
    void ScrollUp();
    void ScrollDown();
    void ScrollToEnd();
    void ScrollToTop();
    void DrawRun(const TextRun* run, bool useCache);
    int HideDrawnObjects();
    void ClipObjects();
    void UpdateObjectClip();
    plat::RECT GetViewRect() const;
    int GetScrollStep() const;

    // ---- selection and clipboard ----
    void EnableSelection(bool on);
    void UpdateSelection();
    TextRun* DrawSelection(TextRun* from, TextRun* to);
    int ClearSelection();
    void SelectAll();
    TextRun* SelectWordAt(int x, int y);
    void CopySelection();
    void PasteClipboard();
    // The selected text as a copy gives it (objects by their plain text).
    std::string SelectedText() const;
    void CaretLeft();
    void CaretRight();
    void CaretUp();
    void CaretDown();
    void SetCaretColor(uint32_t color);
    bool HasSelection() const { return m_selStart != nullptr; }
    TextRun* SelectionStart() const { return m_selStart; }
    TextRun* SelectionEnd() const { return m_selEnd; }
    TextRun* CaretRun() const { return m_caretRun; }
    CanvasEntity* GetSelectionCanvas() const { return m_selectionCanvas; }
    CanvasEntity* GetCaretCanvas() const { return m_caretCanvas; }
    bool CaretShown() const;
    bool IsDragging() const { return m_dragging != 0; }

    // ---- hit tests and links ----
    TextRun* FindRunAtPoint(int x, int y) const;
    // The first shown run whose bottom is below y (its line is the first that reaches past y),
    // found through the line index.
    TextRun* FindRunAt(int y) const;
    // The run the caret stands before for a point (none: after the last run).
    TextRun* FindCaretRunAt(int x, int y) const;
    TextRun* FindSelectionEnd(int x, int y) const;
    TextRun* LastRunOfLine(TextRun* run) const;
    TextRun* FindPrevRun(const TextRun* run) const;
    LinkObject* FindLinkObject(const TextRun* run) const;
    void OpenLinkRun(const TextRun* run);

    // ---- reading the view ----
    CanvasEntity* GetTextCanvas() const { return m_textCanvas; }
    CanvasEntity* GetBackCanvas() const { return m_backCanvas; }
    ScrollBar* GetVScrollBar() const { return m_vBar; }
    ScrollBar* GetHScrollBar() const { return m_hBar; }
    bool IsVScrollBarShown() const { return m_vBarShown; }
    TextRun* Head() const { return m_head; }
    TextRun* LastRun() const { return m_last; }
    int GetLineCount() const { return m_lineCount; }
    int GetContentTop() const { return m_contentTop; }
    int GetContentHeight() const { return m_contentHeight; }
    int GetContentWidth() const { return m_contentWidth; }
    int GetScrollX() const { return m_scrollX; }
    int GetScrollY() const { return m_scrollY; }
    int GetMaxFontSize() const { return m_maxFontSize; }
    int GetNumber() const { return m_number; }
    const std::vector<int>& DrawnObjects() const { return m_drawn; }
    int ObjectOf(const TextRun* run) const;
    LinkObject* HoveredLink() const { return m_hoveredLink; }
    // The run's text: its one or two bytes, or an object's plain text.
    std::string RunText(const TextRun* run) const;
    int FaceCount() const { return m_faceCount; }
    const char* Face(int index) const { return m_faces[index]; }

protected:
    // The object module's lookup, for the const readers.
    EntityBase* Lookup(int id) const { return const_cast<RichText*>(this)->GetObjectById(id); }
    bool SingleLine() const { return m_flags & RTV_HORIZONTAL; }
    int Advance(int height) const;
    TextRun* NewRun();
    void FreeRuns(TextRun* list);
    // The face entry a run of the current style refers to.
    const char* FaceFor(const char* name);
    // Appends the text as a link to the target (plain text without RTV_LINKS).
    void AppendLink(const std::string& target, const std::string& text, const std::string& hover);
    // The style keys "e=b", "e=u", "e=i", "c=", "color=" and "#" + colour letter, in that order;
    // whether one was found.
    bool ParseColorAndFlags(const std::string& body);
    // The link keys "url=" (with `withUrl`), "url_text=" and "url_load="; answers `took`, or
    // what the page loader answers for a url_load tag.
    bool ParseLinkKeys(const std::string& body, bool withUrl, bool took);
    void AppendInlinePicture(const std::vector<std::string>& items, bool animation);
    void AppendButton(const std::vector<std::string>& items);
    // Places the runs from `first` up to `stop` on one line.
    void PlaceLine(TextRun* first, TextRun* stop, int resume, int lineTop, int height);
    bool DropOldestLine();
    // The gap below a run's line that its hit box takes in.
    double LineExtra(const TextRun* run) const;
    bool InHitBox(const TextRun* run, int y) const;
    // The position of a run in the list, -1 when it is none of its runs.
    int IndexOf(const TextRun* run) const;
    TextRun* RunAtIndex(int index) const;
    void SetSelection(TextRun* from, TextRun* to);
    // In a view with a caret, the selected runs go and the caret stands where they were, so
    // that what is typed or inserted next takes their place; whether there was one to delete.
    bool DeleteSelection();
    // Empties the line index: runs moved between lines, were hidden or shown, or went.
    void ResetLineIndex();
    // Takes the runs appended since the last search into the line index.
    void ExtendLineIndex() const;
    void RemoveBar(ScrollBar*& bar);

    CanvasEntity* m_backCanvas = nullptr;
    CanvasEntity* m_textCanvas = nullptr;
    CanvasEntity* m_selectionCanvas = nullptr;
    CanvasEntity* m_caretCanvas = nullptr;
    uint32_t m_flags = 0x202;
    int m_number = 0;
    int m_maxLines = 1000;
    int m_lineCount = 0;
    int m_runCount = 0;
    int m_maxFontSize = 1000;
    int m_extraBottom = 0;
    double m_lineSpacing = 0.2;
    int m_letterSpacing = 0;
    std::map<const TextRun*, int> m_objectMap;
    // Where the scan goes on after the tag being parsed; a parser may move it further (past
    // text it took itself). Null outside AppendMarkup.
    const char* m_scanNext = nullptr;
    TextRun* m_pendFirst = nullptr;
    TextRun* m_pendLast = nullptr;
    int m_pendCount = 0;
    int m_redrawPending = 0;
    uint32_t m_lastRedraw = 0;
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    int m_width = 0;  // the size asked for, bars included
    int m_height = 0;
    std::string m_backPicture;
    int m_textOffsetX = 0;
    int m_textOffsetY = 0;
    int m_contentTop = 0;
    int m_scrollX = 0;
    int m_scrollY = 0;
    int m_cachedTop = 0x0F000000;
    int m_contentHeight = 0;
    int m_contentWidth = 0;
    MemoryPool m_pool;
    std::vector<int> m_drawn;
    TextStyle m_style;
    std::vector<uint32_t> m_cache;
    int m_endX = 0;
    int m_endY = 0;
    int m_lineHeight = 0;
    TextRun* m_head = nullptr;
    TextRun* m_last = nullptr;
    TextRun* m_caretRun = nullptr;
    TextRun* m_selStart = nullptr;
    TextRun* m_selEnd = nullptr;
    // The line index: the first shown run of each line, in list order (lines stand in the
    // order of their bottoms). It covers the runs up to m_indexEnd, the last run it took in;
    // runs appended later join at the next search, the line cap takes lines off its front,
    // and whatever moves runs between lines empties it, to be built again by the next search.
    mutable std::deque<TextRun*> m_lineIndex;
    mutable TextRun* m_indexEnd = nullptr;
    // The last run the previous redraw drew: its x and its line's top.
    int m_boundX = 0;
    int m_boundY = 0;
    LinkObject* m_hoveredLink = nullptr;
    plat::POINT m_anchor;
    plat::POINT m_current;
    int m_dragging = 0;
    char m_faces[kRichTextFaces][kFaceBytes] = {};
    int m_faceCount = 0;
    ScrollBar* m_vBar = nullptr;
    ScrollBar* m_hBar = nullptr;
    EntityBase* m_extra = nullptr;
    bool m_vBarShown = false;
    bool m_hBarShown = false;
};

// Pieces of the markup's tag syntax, for views that parse more keys than the base.
namespace rich_markup {
// The value after a key found at keyAt: up to the first ';' or the end of the body.
std::string ValueAfter(const std::string& body, size_t keyAt, size_t keyLength);
// Split at every ','; an empty item between commas counts, an empty one at the end does not.
std::vector<std::string> SplitList(const std::string& value);
// Six hexadecimal digits RRGGBB from `from` as a COLORREF (missing or bad digits count as 0).
uint32_t HexColor(const std::string& body, size_t from);
// "TRUE" 1, "FALSE" 0, anything else its decimal value.
int NumberItem(const std::string& item);
// The colour of "#" + letter, or -1 for a letter that names none.
long LetterColor(char c);
}  // namespace rich_markup
