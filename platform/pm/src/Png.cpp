#include "Surface.h"

#include "platform/Owned.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct PngFailure {
    std::string message;
};

void onPngError(png_structp png, png_const_charp message) {
    static_cast<PngFailure*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// The write structures of one picture, destroyed together.
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
    explicit PngWriter(PngFailure* failure)
        : png(png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, onPngError, onPngWarning)),
          info(png != nullptr ? png_create_info_struct(png) : nullptr) {}
    ~PngWriter() {
        if (png != nullptr)
            png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    }
};

// libpng reports errors by longjmp back into this function; every local is set
// before the setjmp and not changed after it, so all of them survive the jump,
// and the writer outlives it. A failure says libpng's reason.
Status writeRows(std::FILE* file, const Surface& surface, bool withAlpha) {
    PngFailure failure;
    PngWriter writer(&failure);
    if (writer.png == nullptr || writer.info == nullptr)
        return Status::failure("out of memory");
    png_structp png = writer.png;
    png_infop info = writer.info;
    const int channels = withAlpha ? 4 : 3;
    std::vector<png_byte> row(static_cast<std::size_t>(surface.width) * channels);
    if (setjmp(png_jmpbuf(png)))
        return Status::failure(failure.message);
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface.width),
                 static_cast<png_uint_32>(surface.height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3); // screenshots: speed over the last few bytes
    png_write_info(png, info);
    // The pixels are stored top row first, the order PNG wants.
    for (int y = 0; y < surface.height; ++y) {
        const std::uint32_t* from = &surface.pixels[static_cast<std::size_t>(y) * surface.width];
        for (int x = 0; x < surface.width; ++x) {
            png_byte* to = &row[static_cast<std::size_t>(channels) * x];
            to[0] = static_cast<png_byte>(from[x] >> 16);
            to[1] = static_cast<png_byte>(from[x] >> 8);
            to[2] = static_cast<png_byte>(from[x]);
            if (withAlpha)
                to[3] = static_cast<png_byte>(from[x] >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return Status::success();
}

} // namespace

Status writePng(const Surface& surface, const std::string& path, bool withAlpha) {
    auto fail = [&](const std::string& message) { return Status::failure(path + ": " + message); };
    if (surface.width <= 0 || surface.height <= 0)
        return fail("an empty picture cannot be written");
    if (surface.pixels.size() !=
        static_cast<std::size_t>(surface.width) * static_cast<std::size_t>(surface.height))
        return fail("the picture's pixels do not match its size");

    // Written beside the target and renamed over it, so a reader never sees
    // half a picture.
    std::string temporary = path + ".part";
    UniqueFile file(std::fopen(temporary.c_str(), "wb"));
    if (!file)
        return fail(std::strerror(errno));
    Status written = writeRows(file.get(), surface, withAlpha);
    if (Status closed = closeWritten(file, path); !closed && written)
        written = Status::failure(std::strerror(closed.systemError));
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0)
        written = Status::failure(std::strerror(errno));
    if (!written) {
        std::remove(temporary.c_str());
        return fail(written.reason);
    }
    return Status::success();
}
