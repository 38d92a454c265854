#include "kelp/app/PngWriter.h"

#include "kelp/base/Log.h"
#include <png.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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

const char* notRegularFileKind(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return nullptr; // absent: created
    if (S_ISREG(st.st_mode)) return nullptr;
    if (S_ISLNK(st.st_mode)) return "a symbolic link";
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    return "not a regular file";
}

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba || path.empty()) {
        kelp::log("writePng: nothing to write to '%s' (%dx%d)", path.c_str(), width, height);
        return false;
    }
    // Only a regular file or nothing is replaced: renaming over a link or a
    // device node (run as root, --screenshot /dev/full) would swap it for a
    // picture.
    if (const char* kind = notRegularFileKind(path)) {
        kelp::log("writePng: '%s' is %s; only a regular file is replaced", path.c_str(), kind);
        return false;
    }
    // A fresh, exclusive temporary beside it: a name planted in advance (a
    // link called FILE.part) is never opened.
    std::string temp = path + ".part-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        kelp::log("writePng: cannot create a file beside '%s': %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(temp.c_str());
        kelp::log("writePng: cannot open '%s' for writing", temp.c_str());
        return false;
    }
    PngErrorState state;
    bool ok = encode(file, width, height, rgba, &state);
    if (std::fclose(file) != 0) ok = false;
    if (ok) {
        const char* kind = notRegularFileKind(path);
        if (kind) {
            kelp::log("writePng: '%s' is %s; only a regular file is replaced", path.c_str(), kind);
            ok = false;
        } else if (::rename(temp.c_str(), path.c_str()) != 0) {
            kelp::log("writePng: cannot rename '%s' to '%s': %s", temp.c_str(), path.c_str(), std::strerror(errno));
            ok = false;
        }
    } else {
        kelp::log("writePng: writing '%s' failed: %s", path.c_str(),
                  state.message.empty() ? "write error" : state.message.c_str());
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

} // namespace kelp
