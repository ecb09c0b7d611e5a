/*
 * Decodes a PNG through libpng's simplified API into packed 24-bit pels, and looks them up with
 * the origin at the bottom-left.
 */
#include "Picture.h"

#include <png.h>

Picture readPng(const std::string& path, std::string* error) {
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        if (error != nullptr)
            *error = path + ": " + image.message;
        return picture;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which lets the conversion below take three
    // bytes per pel.
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        if (error != nullptr)
            *error = path + ": " + image.message;
        png_image_free(&image);
        return picture;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(bytes.size() / 3);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = (std::uint32_t{bytes[3 * i]} << 16) |
                            (std::uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
    return picture;
}

std::uint32_t pelAt(const Picture& picture, int x, int y) {
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
        return 0xFFFFFFFFu;
    // Rows are stored top first, so y is flipped: in a picture 100 high, y 0 reads row 99.
    return picture.at(x, picture.height - 1 - y);
}
