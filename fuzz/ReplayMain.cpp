// Runs a fuzz target without libFuzzer: over every file of each folder named
// on the command line (or each file named), in name order, and over a few
// cut-off copies of each file, since truncated input is what a damaged file
// on a phone looks like. CI runs it over the seed corpora, in the plain and
// the sanitizer build, so every reader sees valid and broken input on every
// change. Exit 0 when at least one input ran, 1 when there was nothing to run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

constexpr int kCuts = 8; // prefixes at size * k / kCuts, k = 1 .. kCuts - 1

void collect(const std::filesystem::path& p, std::vector<std::filesystem::path>& out) {
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) {
        for (const auto& e : std::filesystem::directory_iterator(p, ec))
            if (e.is_regular_file(ec)) out.push_back(e.path());
    } else if (std::filesystem::is_regular_file(p, ec)) {
        out.push_back(p);
    } else {
        std::fprintf(stderr, "replay: no such file or folder: %s\n", p.c_str());
    }
}

void runOne(const std::vector<uint8_t>& bytes, size_t size) {
    // A copy of exactly `size` bytes, so reading past the input trips the sanitizer.
    static const uint8_t none = 0;
    std::vector<uint8_t> input(bytes.begin(), bytes.begin() + static_cast<long>(size));
    LLVMFuzzerTestOneInput(input.empty() ? &none : input.data(), input.size());
}

} // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) collect(argv[i], files);
    std::sort(files.begin(), files.end());

    size_t inputs = 0;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", f.c_str(), bytes.size());
        std::fflush(stderr);
        runOne(bytes, bytes.size());
        ++inputs;
        size_t last = bytes.size();
        for (int k = kCuts - 1; k >= 1; --k) {
            size_t cut = bytes.size() * static_cast<size_t>(k) / kCuts;
            if (cut == last) continue;
            runOne(bytes, cut);
            ++inputs;
            last = cut;
        }
    }
    runOne({}, 0);
    std::printf("replay: %zu files, %zu inputs\n", files.size(), inputs + 1);
    return files.empty() ? 1 : 0;
}
