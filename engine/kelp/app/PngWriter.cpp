/*
 * Encodes RGBA rows with libpng into a temporary file next to the target, then renames it into
 * place. The error state belongs to writePng and is filled by the error callback, so the message
 * survives the jump out of encode and can be logged.
 */
#include "kelp/app/PngWriter.h"

#include "kelp/base/Log.h"
#include <png.h>
#include <cstdio>
#include <filesystem>

namespace kelp {

namespace {
struct PngErrorState {
    std::string message;
};

void onPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    if (state) state->message = message ? message : "unknown libpng error";
    // libpng requires that an error handler does not return; this lands at the setjmp in encode.
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints warnings to stderr.
void onPngWarning(png_structp, png_const_charp) {}

// Kept apart from writePng so that no C++ object with a destructor lives in
// the frame that longjmp unwinds.
bool encode(FILE* file, int width, int height, const uint8_t* rgba, PngErrorState* state) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state, onPngError, onPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // An error in a libpng call below comes back here with a nonzero value, and both structs are
    // freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Screenshots are many and large; a fast level is plenty.
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // The cast comes first so the offset is computed in size_t: row 30000 of a 30000 pixel
        // wide image starts at byte 3,600,000,000, beyond a 32-bit int.
        png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(y) * width * 4));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba || path.empty()) {
        kelp::log("writePng: nothing to write to '%s' (%dx%d)", path.c_str(), width, height);
        return false;
    }
    std::string temp = path + ".part";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        kelp::log("writePng: cannot open '%s' for writing", temp.c_str());
        return false;
    }
    PngErrorState state;
    bool ok = encode(file, width, height, rgba, &state);
    // Closing flushes buffered data, so a full disk may show up only here; the message is then
    // empty and the log says "write error".
    if (std::fclose(file) != 0) ok = false;
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(temp, path, ec);
        if (ec) {
            kelp::log("writePng: cannot rename '%s' to '%s': %s", temp.c_str(), path.c_str(), ec.message().c_str());
            ok = false;
        }
    } else {
        kelp::log("writePng: writing '%s' failed: %s", path.c_str(),
                  state.message.empty() ? "write error" : state.message.c_str());
    }
    // Covers a failed rename too; passing ec keeps remove from throwing.
    if (!ok) std::filesystem::remove(temp, ec);
    return ok;
}

} // namespace kelp
