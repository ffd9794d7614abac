// Pixel comparisons of presented frames.
#include "tests/screens/frame_checks.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

constexpr int kCell = 8;            // flat cells are kCell x kCell pixels of one colour
constexpr int kMosaicColours = 12;  // flat cells in this many colours or more: a mosaic
constexpr int kCellsPerColour = 2;  // a colour counts when this many flat cells have it
constexpr int kEdgeStep = 40;       // a step this large in a channel is an edge, not a shade

}  // namespace

std::string Area::Text() const {
    return "(" + std::to_string(left) + "," + std::to_string(top) + ")-(" + std::to_string(right) +
           "," + std::to_string(bottom) + ")";
}

Area AreaOf(const HeadlessControlClient::Object& object) {
    return {object.left, object.top, object.right, object.bottom};
}

// The near edge is clamped first and then serves as the lower bound for the far one, so the width
// and height never go negative and std::clamp never gets a lower bound above its upper one. An
// area from 700 to 900 in a frame 640 wide becomes 640 to 640, which is empty.
Area Clip(const Frame& frame, Area area) {
    area.left = std::clamp(area.left, 0, frame.width);
    area.right = std::clamp(area.right, area.left, frame.width);
    area.top = std::clamp(area.top, 0, frame.height);
    area.bottom = std::clamp(area.bottom, area.top, frame.height);
    return area;
}

int ChangedPixels(const Frame& a, const Frame& b, Area area) {
    if (a.width != b.width || a.height != b.height) return area.Width() * area.Height();
    area = Clip(a, area);
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
    return n;
}

Area ChangedBox(const Frame& a, const Frame& b, Area area) {
    // The box starts inside out, so the first differing pixel sets all four sides: one at (5,7)
    // gives (5,7)-(6,8). If no pixel differs it stays inside out and counts as empty.
    Area box{area.right, area.bottom, area.left, area.top};
    // Frames of different sizes count as changed everywhere, and the area comes back as given, not
    // cut to the frame.
    if (a.width != b.width || a.height != b.height) return area;
    area = Clip(a, area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x + 1);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box.Empty() ? Area{} : box;
}

double RestoredShare(const Frame& before, const Frame& stillBefore, const Frame& opened,
                     const Frame& after, Area area) {
    for (const Frame* f : {&stillBefore, &opened, &after})
        if (f->width != before.width || f->height != before.height) return 0;
    area = Clip(before, area);
    int changed = 0, restored = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t was = before.Pixel(x, y);
            // Only pixels that pass both tests enter the divisor, so a large untouched background
            // cannot raise the share.
            if (opened.Pixel(x, y) == was || stillBefore.Pixel(x, y) != was) continue;
            ++changed;
            restored += after.Pixel(x, y) == was;
        }
    // The cast comes before the division: 380 of 400 gives 0.95, where integer division would give
    // 0.
    return changed ? double(restored) / changed : 1.0;
}

// Compares the three low bytes one by one and ignores the top byte. The step must exceed
// kEdgeStep: 100 against 140 is not sharp, 100 against 141 is.
static bool Sharp(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > kEdgeStep) return true;
    return false;
}

int EdgePixels(const Frame& frame, Area area) {
    area = Clip(frame, area);
    int n = 0;
    // The last row and column serve only as neighbours, so nothing outside the area is read. A
    // pixel counts once even when both its neighbours differ.
    for (int y = area.top; y + 1 < area.bottom; ++y)
        for (int x = area.left; x + 1 < area.right; ++x) {
            const uint32_t p = frame.Pixel(x, y);
            n += Sharp(p, frame.Pixel(x + 1, y)) || Sharp(p, frame.Pixel(x, y + 1));
        }
    return n;
}

uint32_t MainColour(const Frame& frame, Area area) {
    area = Clip(frame, area);
    std::map<uint32_t, int> counts;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) ++counts[frame.Pixel(x, y)];
    uint32_t colour = 0;
    int most = 0;
    // The map runs in ascending order and only a larger count replaces the leader, so a tie goes
    // to the lowest colour value. An empty area gives 0, the same value as black.
    for (const auto& [c, n] : counts)
        if (n > most) {
            most = n;
            colour = c;
        }
    return colour;
}

Area InkBox(const Frame& frame, Area area, uint32_t background) {
    area = Clip(frame, area);
    Area box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (Sharp(frame.Pixel(x, y), background)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x + 1);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box.Empty() ? Area{} : box;
}

bool LooksStretched(const Frame& frame, Area area, std::string* why) {
    area = Clip(frame, area);
    std::map<uint32_t, int> flatCells;  // colour -> flat cells of it
    int cells = 0;
    // The grid starts at the area's top left corner and takes whole cells only: an area 100 pixels
    // wide has 12 columns and its last 4 pixels are not looked at.
    for (int y0 = area.top; y0 + kCell <= area.bottom; y0 += kCell)
        for (int x0 = area.left; x0 + kCell <= area.right; x0 += kCell) {
            ++cells;
            const uint32_t colour = frame.Pixel(x0, y0);
            bool flat = true;
            // Testing flat in both loop conditions ends the cell at its first pixel of another
            // colour.
            for (int y = y0; flat && y < y0 + kCell; ++y)
                for (int x = x0; flat && x < x0 + kCell; ++x) flat = frame.Pixel(x, y) == colour;
            if (flat) ++flatCells[colour];
        }
    int colours = 0, mosaicCells = 0;
    // Colours with a single flat cell are dropped, so a mosaic needs at least 12 * 2 = 24 flat
    // cells. Hundreds of cells in 11 colours still do not make one.
    for (const auto& [colour, n] : flatCells)
        if (n >= kCellsPerColour) {
            ++colours;
            mosaicCells += n;
        }
    // The text is filled in whatever the answer, so a caller can print it either way; why may be
    // null.
    if (why)
        *why = std::to_string(colours) + " colours of flat " + std::to_string(kCell) +
               "-pixel cells (" + std::to_string(mosaicCells) + " of " + std::to_string(cells) +
               " cells) in " + area.Text();
    return colours >= kMosaicColours;
}
