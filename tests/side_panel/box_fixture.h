// Controls on a paint module with the skin pictures the side panel's boxes and widgets ask for,
// made here: nine-part templates (a ring with a clear middle, then a fill), buttons of four
// frames, arrows, plates, a face, the input boxes' background and the splitter's strip and arrows;
// and a shell recorder that keeps what would be opened.
#pragma once
#include <string>
#include <vector>

#include "platform/shell.h"
#include "tests/engine/blit_fixture.h"
#include "tests/engine_ui/control_fixture.h"

class SkinTest : public ControlTest {
protected:
    SkinTest() {
        UsePaintModule();
        AddPicture("系统信息框模板", Template(60, 60));
        AddPicture("系统通知框模板", Template(60, 60));
        AddPicture("系统信息框_确定", Strip(60, 24));
        AddPicture("系统信息框_取消", Strip(60, 24));
        AddPicture("系统信息框_关闭", Strip(16, 16));
        AddPicture("同意", Strip(50, 24));
        AddPicture("拒绝", Strip(50, 24));
        AddPicture("系统通知框_头像背景", Strip(48, 48, 1));
        AddPicture("face", Strip(40, 40, 2));
        AddPicture("InputBoxBkg", Strip(60, 24, 1));
        AddPicture("btnQuickChat", Strip(20, 24));
        AddPicture("箭头左", Strip(6, 85, 2));
        AddPicture("箭头右", Strip(6, 85, 2));
        AddPicture("左右分隔条_bg", Strip(6, 85, 1));
        plat::SetShellRecorder(
            [this](const std::vector<std::string>& argv) { opened.push_back(argv); });
    }
    ~SkinTest() override { plat::SetShellRecorder(nullptr); }

    // A w x h template: frame 0 a 10-pixel ring with a clear middle, frame 1 an opaque fill.
    PictureView Template(int w, int h) {
        m_pictures.emplace_back(new blit_test::OwnedPicture);
        blit_test::OwnedPicture& p = *m_pictures.back();
        std::vector<uint32_t> pixels(size_t(w * h * 2), 0xff204060u);
        for (int y = 10; y < h - 10; ++y)
            for (int x = 10; x < w - 10; ++x) pixels[size_t(y * w + x)] = 0;
        blit_test::Make32(p, w, h, pixels, PICF_ALPHA, 2);
        PictureView view;
        view.record = &p.r;
        view.width = w;
        view.height = h;
        return view;
    }
    std::vector<std::vector<std::string>> opened;
};
