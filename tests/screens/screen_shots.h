// The screens a session passes through, written as PNG files into one folder (NN-NAME.png, in
// the order taken) and, at the end, one contact sheet of them all: a grid of thumbnails, each
// with its number and name beneath it.
//
//     ScreenShots shots(QSJP_SCREENS_DIR);   // emptied of an earlier run's PNG files
//     shots.Take("seated", frame);
//     ...
//     shots.WriteSheet("contact-sheet.png");
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/headless_control_client.h"

// Writes the pixels (0x00RRGGBB, rows top to bottom) as an 8-bit RGB PNG; false when the file
// could not be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);

class ScreenShots {
public:
    explicit ScreenShots(std::string folder);

    // Writes the frame as the next NN-NAME.png and keeps its thumbnail for the sheet.
    bool Take(const std::string& name, const HeadlessControlClient::Frame& frame);
    // The contact sheet of every screen taken, into the folder.
    bool WriteSheet(const std::string& fileName);
    const std::string& Folder() const { return m_folder; }
    int Count() const { return int(m_thumbs.size()); }

private:
    struct Thumb {
        std::string label;
        std::vector<uint32_t> pixels;  // kThumbWidth x kThumbHeight
    };
    std::string m_folder;
    std::vector<Thumb> m_thumbs;
};
