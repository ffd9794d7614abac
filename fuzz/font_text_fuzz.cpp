// Text with inline tags through the font renderer and a canvas, on the fake glyphs: the bytes
// after the first four are the text (GBK, tags in <...>); byte 0 picks the canvas operation,
// bytes 1-3 the canvas size and the font size. Every operation stays inside its buffers.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/font_renderer.h"
#include "platform/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int op = data[0] % 6;
    const int width = 1 + data[1] % 160;
    const int height = 1 + data[2] % 80;
    const int fontSize = 1 + data[3] % 48;
    std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
    const std::string cText = text.c_str();  // up to the first zero, as callers pass it

    plat::UseFakeGlyphs(true);
    FontRenderer renderer;
    renderer.Init();
    plat::UseFakeGlyphs(false);
    renderer.SelectFont(fontSize, 400, "宋体", 0, 0);

    std::vector<uint32_t> pixels(size_t(width) * height, 0xff000000u);
    int widest = 0, bottom = 0;
    renderer.MeasureText(0, 0, cText.c_str(), &widest, &bottom);
    if (renderer.MeasureHeight(width, cText.c_str()) < 0) abort();
    renderer.DrawText(pixels.data(), width, height, int(int8_t(data[1])), int(int8_t(data[2])),
                      cText.c_str());

    CanvasEntity canvas;
    if (canvas.Create(width, height, 0xff00ff, &renderer) != 1) return 0;
    canvas.SetFont(fontSize, 700, "宋体");
    canvas.SetPen(0xffffff, 1.0);
    switch (op) {
        case 0:
            canvas.DrawTextAt(int(int8_t(data[3])), 0, cText.c_str());
            break;
        case 1:
            canvas.DrawTextCentred(width / 2, height / 2, cText.c_str());
            break;
        case 2:
            canvas.DrawTextWrapped(cText.c_str(), 0);
            break;
        case 3:
            canvas.DrawTextFitted(cText.c_str(), data[3] % 3 ? 0 : fontSize, data[1] % 9,
                                  data[2] % 9);
            break;
        case 4:
            if (canvas.FitText(cText.c_str(), width) < 0) abort();
            break;
        default: {
            FontStyle style;
            std::string label = cText;
            FitTextInBox(width, height, label, style, data[1] % 9, data[2] % 9,
                         data[3] % 3 ? 0 : fontSize);
            if (label.size() > cText.size() + 2) abort();  // shortened, never grown past ".."
            break;
        }
    }
    return 0;
}
