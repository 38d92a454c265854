/*
 * Turns in-memory pictures, text and property-list trees into files on disk. Pictures are first
 * encoded into a byte vector, PNG through libpng and JPEG through libjpeg, and all output then
 * goes through writeBytes, which makes the folders, writes the file and reports failure on stderr.
 * A PValue tree is built with the factories, set and push; xml then walks it recursively into one
 * string that a caller can hand to writeText.
 */
#include "art/Output.h"
#include <png.h>
#include <cstdio>
#include <jpeglib.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace contentgen::art {

namespace fs = std::filesystem;

bool makeParentDirs(const std::string& path) {
    std::error_code ec;
    fs::path p(path);
    // The error_code overload reports through ec instead of throwing. Folders that already exist
    // are no error, and a bare file name has no parent, so ec stays clear and the result is true.
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    if (ec) {
        std::fprintf(stderr, "contentgen: cannot create folder for %s: %s\n", path.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (!makeParentDirs(path)) return false;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open sets the stream's fail state and turns the write above into a no-op, so this
    // one test catches both cases.
    if (!f) {
        std::fprintf(stderr, "contentgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool writeText(const std::string& path, const std::string& text) {
    return writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool copyFile(const std::string& from, const std::string& to) {
    std::ifstream f(from, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "contentgen: cannot read %s\n", from.c_str());
        return false;
    }
    // The whole source is in memory before writeBytes truncates the target, so copying a file onto
    // itself keeps its content. The extra parentheses stop the line from being parsed as a
    // function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return writeBytes(to, bytes);
}

namespace {
void pngAppend(png_structp png, png_bytep data, png_size_t len) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + len);
}
// Nothing to flush for a vector. The function must still exist, because libpng replaces a null
// flush callback with its stdio one, which would treat the vector pointer as a FILE.
void pngFlush(png_structp) {}
} // namespace

std::vector<uint8_t> encodePng(const Image& img) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> px = img.rgba();
    // libpng reports an error by jumping back here with a non-zero result. The empty vector
    // returned then is the failure signal that writePng tests for.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, pngAppend, pngFlush);
    // Fixed settings and no time chunk: the same picture gives the same bytes.
    png_set_compression_level(png, 6);
    png_set_filter(png, 0, PNG_FILTER_SUB | PNG_FILTER_UP | PNG_FILTER_PAETH);
    png_set_IHDR(png, info, png_uint_32(img.width()), png_uint_32(img.height()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed without padding, 4 bytes a pixel; the size_t cast keeps the offset from
    // overflowing int on large pictures.
    for (int y = 0; y < img.height(); ++y) png_write_row(png, &px[size_t(y) * img.width() * 4]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool writePng(const std::string& path, const Image& img) {
    std::vector<uint8_t> bytes = encodePng(img);
    if (bytes.empty()) {
        std::fprintf(stderr, "contentgen: PNG encoding failed for %s\n", path.c_str());
        return false;
    }
    return writeBytes(path, bytes);
}

bool writeJpeg(const std::string& path, const Image& img, int quality) {
    std::vector<uint8_t> px = img.rgb();
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    jpeg_mem_dest(&c, &mem, &memSize);
    c.image_width = JDIMENSION(img.width());
    c.image_height = JDIMENSION(img.height());
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Reads in_color_space, so that is set first; quality and optimize_coding come after, since
    // the defaults would overwrite them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    c.optimize_coding = TRUE;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = &px[size_t(c.next_scanline) * img.width() * 3];
        jpeg_write_scanlines(&c, &row, 1);
    }
    // mem and memSize hold their final values after this call, because the library may move the
    // buffer while it grows. The buffer stays ours to free; jpeg_destroy_compress leaves it alone.
    jpeg_finish_compress(&c);
    std::vector<uint8_t> bytes(mem, mem + memSize);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return writeBytes(path, bytes);
}

// ---- property lists --------------------------------------------------------

PValue PValue::str(std::string s) {
    PValue v;
    v.kind_ = Kind::String;
    v.s_ = std::move(s);
    return v;
}
PValue PValue::integer(long long i) {
    PValue v;
    v.kind_ = Kind::Integer;
    v.i_ = i;
    return v;
}
PValue PValue::real(double d) {
    PValue v;
    v.kind_ = Kind::Real;
    v.d_ = d;
    return v;
}
PValue PValue::boolean(bool b) {
    PValue v;
    v.kind_ = Kind::Bool;
    v.b_ = b;
    return v;
}
PValue PValue::array() {
    PValue v;
    v.kind_ = Kind::Array;
    return v;
}
PValue PValue::dict() {
    PValue v;
    v.kind_ = Kind::Dict;
    return v;
}

// Setting an existing key replaces its value but keeps its place in the order. The returned
// reference lets a caller fill a nested value; adding another key may move the entries and leave
// it dangling.
PValue& PValue::set(const std::string& key, PValue v) {
    for (auto& e : entries_)
        if (e.first == key) {
            e.second = std::move(v);
            return e.second;
        }
    entries_.emplace_back(key, std::move(v));
    return entries_.back().second;
}

PValue& PValue::push(PValue v) {
    items_.push_back(std::move(v));
    return items_.back();
}

// Sorts by byte value and this level alone; nested dictionaries keep their own order.
void PValue::sortKeys() {
    std::sort(entries_.begin(), entries_.end(), [](auto& a, auto& b) { return a.first < b.first; });
}

static std::string escape(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
        case '&': o += "&amp;"; break;
        case '<': o += "&lt;"; break;
        case '>': o += "&gt;"; break;
        default: o += c;
        }
    }
    return o;
}

std::string num(double v) {
    // Whole numbers leave here, so 2.0 gives 2. Others get four decimals and lose trailing zeros:
    // 0.25 becomes 0.2500, then 0.25.
    if (std::fabs(v - std::round(v)) < 1e-9) {
        char b[32];
        std::snprintf(b, sizeof b, "%lld", (long long)std::llround(v));
        return b;
    }
    char b[48];
    std::snprintf(b, sizeof b, "%.4f", v);
    std::string s = b;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.00001 prints as -0.0000 and is stripped down to -0.
    if (s == "-0") s = "0";
    return s;
}

void PValue::write(std::string& out, int indent) const {
    std::string pad(size_t(indent), '\t');
    switch (kind_) {
    case Kind::String: out += pad + "<string>" + escape(s_) + "</string>\n"; break;
    case Kind::Integer: out += pad + "<integer>" + std::to_string(i_) + "</integer>\n"; break;
    case Kind::Real: out += pad + "<real>" + num(d_) + "</real>\n"; break;
    case Kind::Bool: out += pad + (b_ ? "<true/>\n" : "<false/>\n"); break;
    case Kind::Array:
        if (items_.empty()) {
            out += pad + "<array/>\n";
            break;
        }
        out += pad + "<array>\n";
        for (auto& v : items_) v.write(out, indent + 1);
        out += pad + "</array>\n";
        break;
    case Kind::Dict:
        if (entries_.empty()) {
            out += pad + "<dict/>\n";
            break;
        }
        out += pad + "<dict>\n";
        for (auto& [k, v] : entries_) {
            // The key sits one tab deeper than the dict tag, level with its value, which is
            // written at indent + 1.
            out += pad + "\t<key>" + escape(k) + "</key>\n";
            v.write(out, indent + 1);
        }
        out += pad + "</dict>\n";
        break;
    }
}

std::string PValue::xml() const {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    write(out, 0);
    out += "</plist>\n";
    return out;
}

} // namespace contentgen::art
