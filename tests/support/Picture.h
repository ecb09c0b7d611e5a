// Screenshots the programs wrote, read back as pels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB, top row first

    bool empty() const { return pixels.empty(); }
    // Origin top-left, as the file and the X server count.
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// An empty picture when the file cannot be read, with the reason in `error`.
Picture readPng(const std::string& path, std::string* error = nullptr);
// The pel at PM coordinates (origin bottom-left); 0xFFFFFFFF outside.
std::uint32_t pelAt(const Picture& picture, int x, int y);
