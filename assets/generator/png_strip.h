// Writing a picture strip as a PNG file: RGBA, no time stamp or text chunks, fixed compression,
// so the same pixels always give the same bytes.
#pragma once
#include <string>

class Raster;

bool WritePngStrip(const std::string& path, const Raster& strip);
