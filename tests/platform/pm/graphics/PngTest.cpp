/*
 * Writes small surfaces to PNG files and reads them back with libpng itself, so the check does not
 * rest on the writer's own code. readPng fills a Picture with the header fields and the raw rows,
 * and the first test compares them with bytes worked out by hand. The second test covers writes
 * that have to fail and checks the Status and what is left on disk.
 */
#include "Surface.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

struct Picture {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    std::vector<std::vector<png_byte>> rows;
};

bool readPng(const std::string& path, Picture* picture) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng jumps back here when a later call fails. The file must
    // be open by then, because this branch closes it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    // The identity transform leaves the samples as stored, so the bit depth, colour type and row
    // bytes are the file's own.
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    picture->width = png_get_image_width(png, info);
    picture->height = png_get_image_height(png, info);
    picture->bitDepth = png_get_bit_depth(png, info);
    picture->colourType = png_get_color_type(png, info);
    png_bytepp rows = png_get_rows(png, info);
    std::size_t rowBytes = png_get_rowbytes(png, info);
    for (png_uint_32 y = 0; y < picture->height; ++y)
        picture->rows.emplace_back(rows[y], rows[y] + rowBytes);
    // This frees the rows along with the structs, which is why they were copied into the picture
    // first.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

TEST(Png, RoundTripKeepsEveryPelTopRowFirst) {
    Surface surface;
    resizeSurface(surface, 3, 2, 0);
    // A pel is 0xRRGGBB and y counts upwards, so y = 1 is the top row here.
    pixelAt(surface, 0, 1) = 0xFF0000; // top left
    pixelAt(surface, 1, 1) = 0x00FF00;
    pixelAt(surface, 2, 1) = 0x0000FF;
    pixelAt(surface, 0, 0) = 0x123456; // bottom left
    pixelAt(surface, 1, 0) = 0xFFFFFF;
    pixelAt(surface, 2, 0) = 0x80FF01;
    const TempFolder folder{"pm-graphics-png"};
    const auto directory = folder.path;
    std::string path = (directory / "picture.png").string();
    const Status written = writePng(surface, path);
    ASSERT_TRUE(written.ok()) << written.reason;

    Picture picture;
    ASSERT_TRUE(readPng(path, &picture));
    EXPECT_EQ(picture.width, 3u);
    EXPECT_EQ(picture.height, 2u);
    EXPECT_EQ(picture.bitDepth, 8);
    EXPECT_EQ(picture.colourType, PNG_COLOR_TYPE_RGB);
    // The top row comes first and a pel gives its bytes in the order red, green, blue: 0x123456
    // becomes 12 34 56.
    const std::vector<std::vector<png_byte>> expected = {
        {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF},
        {0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0x80, 0xFF, 0x01},
    };
    EXPECT_EQ(picture.rows, expected);
    // Nothing is left beside the picture.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(Png, FailuresAreReportedAndLeaveNoFile) {
    Surface surface;
    resizeSurface(surface, 2, 2, 0);
    const Status missing = writePng(surface, "/nonexistent-directory/picture.png");
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.reason.find("/nonexistent-directory/picture.png"), std::string::npos);

    const TempFolder folder{"pm-graphics-png"};
    std::string path = (folder / "empty.png").string();
    // Never resized, so it holds no pels to write.
    Surface empty;
    const Status nothing = writePng(empty, path);
    EXPECT_FALSE(nothing.ok());
    EXPECT_FALSE(nothing.reason.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
