// The web dialogs' frame and close button, drawn by the checks into a program folder of their own
// (skins/reswebcharge/ under it): a dark red title band of 22 rows, a 4-pixel gold border and a
// light inside; four 24 x 20 button faces (normal, selected, focused, disabled) with a white cross.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/support/bmp_writer.h"

inline void WriteChargeFramePictures(const std::string& programDir) {
    const std::string skins = programDir + "/skins", dir = skins + "/reswebcharge";
    ::mkdir(programDir.c_str(), 0700);
    ::mkdir(skins.c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);
    auto write = [](const std::string& path, const std::string& bytes) {
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    };
    write(dir + "/charge_frame.bmp", MakeBmp(462, 416, [](int x, int y) -> uint32_t {
              const int w = 462, h = 416;
              if (x < 4 || y < 4 || x >= w - 4 || y >= h - 4) return 0xC8A040;
              if (y < 22) return 0xA02018 + uint32_t(y) * 0x040000;
              return 0xF0E8D8;
          }));
    write(dir + "/btnChargeClose.bmp", MakeBmp(96, 20, [](int x, int y) -> uint32_t {
              const uint32_t faces[] = {0xD04030, 0x802010, 0xE06040, 0x909090};
              const int cx = x % 24;
              const bool cross =
                  cx > 6 && cx < 17 && y > 4 && y < 15 && (cx - 6 == y - 4 || cx - 6 == 14 - y);
              return cross ? 0xFFFFFF : faces[x / 24];
          }));
}
