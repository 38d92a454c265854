// The PNG writer replaces a regular file or creates one, and nothing else.
#include "kelp/app/PngWriter.h"
#include "kelp/base/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a missing picture fails the signature
// check instead of throwing.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives a test its own empty folder and catches the log for as long as it lives. The log sink
// captures this, so the object must not be copied or moved.
struct Scratch {
    // The process id keeps test programs that run at the same time out of each other's folders.
    fs::path dir = fs::temp_directory_path() / ("kelp-png-test-" + std::to_string(::getpid()));
    // 4 x 4 pixels of four bytes each, 64 bytes in all.
    std::vector<uint8_t> pixels = std::vector<uint8_t>(4 * 4 * 4, 200);
    std::vector<std::string> lines;
    kelp::LogSink previous;
    Scratch() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        previous = kelp::setLogSink([this](const std::string& l) { lines.push_back(l); });
        kelp::setLogToStderr(false);
    }
    ~Scratch() {
        // The sink points into this object, so the earlier one must be back before the members go.
        kelp::setLogSink(previous);
        kelp::setLogToStderr(true);
        fs::remove_all(dir);
    }
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the next call.
    void write(const fs::path& p, const std::string& bytes) const { std::ofstream(p, std::ios::binary) << bytes; }
    // rfind with position 0 can only match at the very start, which makes this a test for the
    // first four bytes of the PNG signature.
    bool png(const fs::path& p) const { return readAll(p).rfind("\x89PNG", 0) == 0; }
};

} // namespace

TEST(PngWriter, WritesANewFileAndReplacesARegularOne) {
    Scratch s;
    EXPECT_TRUE(kelp::writePng((s.dir / "new.png").string(), 4, 4, s.pixels));
    EXPECT_TRUE(s.png(s.dir / "new.png"));
    s.write(s.dir / "old.png", "old");
    EXPECT_TRUE(kelp::writePng((s.dir / "old.png").string(), 4, 4, s.pixels));
    EXPECT_TRUE(s.png(s.dir / "old.png"));
    // Only the picture is left: no temporary beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(s.dir), fs::directory_iterator()), 2);
}

TEST(PngWriter, ALinkAFolderOrADeviceIsLeftAlone) {
    Scratch s;
    s.write(s.dir / "victim", "keep me");
    fs::create_symlink(s.dir / "victim", s.dir / "link.png");
    fs::create_symlink(s.dir / "nowhere", s.dir / "dangling.png");
    fs::create_directories(s.dir / "folder.png");
    // Character device 1,3 is the null device on Linux. When mknod fails, the flag leaves that
    // case out of the loop.
    const bool device = ::mknod((s.dir / "null.png").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const struct {
        const char* name;
        const char* kind;
    } cases[] = {{"link.png", "a symbolic link"},
                 {"dangling.png", "a symbolic link"},
                 {"folder.png", "a folder"},
                 {"null.png", "a device"}};
    for (const auto& c : cases) {
        if (std::string(c.name) == "null.png" && !device) continue; // mknod needs root
        SCOPED_TRACE(c.name);
        s.lines.clear();
        const fs::path p = s.dir / c.name;
        // symlink_status looks at the link itself, where status would follow it to its target.
        const fs::file_status before = fs::symlink_status(p);
        EXPECT_FALSE(kelp::writePng(p.string(), 4, 4, s.pixels));
        EXPECT_EQ(fs::symlink_status(p).type(), before.type());
        ASSERT_EQ(s.lines.size(), 1u);
        EXPECT_EQ(s.lines[0], "writePng: '" + p.string() + "' is " + c.kind + "; only a regular file is replaced");
    }
    EXPECT_EQ(readAll(s.dir / "victim"), "keep me");
    // Opening the dangling link for writing would have created its target.
    EXPECT_FALSE(fs::exists(s.dir / "nowhere"));
    EXPECT_TRUE(fs::is_empty(s.dir / "folder.png"));
}

TEST(PngWriter, ALinkPlantedWhereTheTemporaryWasIsNeverWritten) {
    Scratch s;
    s.write(s.dir / "victim", "keep me");
    // The link sits on the picture's name plus ".part". Opening that name and following the link
    // would overwrite the victim, yet the picture itself must still be written.
    fs::create_symlink(s.dir / "victim", s.dir / "shot.png.part");
    EXPECT_TRUE(kelp::writePng((s.dir / "shot.png").string(), 4, 4, s.pixels));
    EXPECT_TRUE(s.png(s.dir / "shot.png"));
    EXPECT_EQ(readAll(s.dir / "victim"), "keep me");
}
