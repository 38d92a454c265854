/*
 * Turns resource names into whole paths, reads the files behind them, and writes files and folders
 * on disk. A name goes through fullPathForFilename, which answers from a table of earlier finds or
 * tries the root and then the search paths. Changing the root or the search paths empties that
 * table, since an entry holds only for the settings it was found under. The mutex covers the table
 * alone, so the root and search paths must not change while another thread looks names up. Writers
 * take a full path and bypass the lookup.
 */
#include "kelp/base/FileUtils.h"

#include "kelp/base/Log.h"
#include "kelp/base/Product.h"
#include "kelp/base/Plist.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace kelp {
namespace {

// The system calls take C strings, which end at the first NUL, so a longer name would be cut short
// there and reach a different file.
bool hasNul(const std::string& s) { return s.find('\0') != std::string::npos; }

// An empty folder stays empty instead of becoming "/", so a blank search path means the root
// itself.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", a bare "a" gives "", and "/a/b/"
// gives "/a/b".
std::string parentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// stat follows symbolic links, so a link to a file counts; a folder of the same name does not, and
// the lookup moves on past it.
bool isRegularFile(const std::string& path) {
    if (path.empty() || hasNul(path)) return false;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string executableDir() {
    char buf[4096];
    // readlink adds no NUL, so one byte is held back for it.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = '\0';
    std::string dir = parentOf(std::string(buf, static_cast<size_t>(n)));
    return dir.empty() ? "." : dir;
}

// Found names go back in as names (a table read by the path it was found at,
// an atlas page beside its plist): under a relative root they would get the
// root a second time, so the root is made absolute once, when it is set.
std::string absoluteFolder(const std::string& dir) {
    if (!dir.empty() && dir.front() == '/') return withSlash(dir);
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) {
        log("FileUtils: no working folder to resolve the resource root '%s' against (%s); kept as given", dir.c_str(),
            std::strerror(errno));
        return withSlash(dir);
    }
    // With the working folder "/home/g", "./res" becomes "/home/g/res/", and both "." and ""
    // become "/home/g/". A ".." is left in the path as it is.
    std::string rest = dir;
    while (rest.rfind("./", 0) == 0) rest.erase(0, 2);
    if (rest == ".") rest.clear();
    const std::string abs = withSlash(withSlash(cwd) + rest);
    log("FileUtils: resource root '%s' is relative; reading it as %s", dir.c_str(), abs.c_str());
    return abs;
}

// Unset and set to nothing read alike, so callers need only test for empty.
std::string envOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated. On failure errno is left for the caller to log.
bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

FileUtils& FileUtils::getInstance() {
    // The root is worked out here once, on the first call. A product set later no longer changes
    // it.
    static FileUtils instance;
    return instance;
}

std::string FileUtils::resourceRootBeside(const std::string& exeDir) {
    // A build tree keeps the content beside the program; an installed one
    // (PREFIX/bin/<name>) under PREFIX/share/<name>, wherever PREFIX is.
    const std::string beside = withSlash(exeDir) + "Resources";
    struct stat st;
    if (::stat(beside.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return withSlash(beside);
    std::string dir = exeDir;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::string prefix = parentOf(dir);
    // A relative folder such as "." has no parent in its text, so the installed tree is not tried
    // for it.
    if (!prefix.empty()) {
        const std::string shared = withSlash(prefix) + "share/" + product().name;
        if (::stat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return withSlash(shared);
    }
    return withSlash(beside);
}

std::string FileUtils::defaultResourceRoot() {
    std::string env = envOrEmpty(product().envName("RESOURCES").c_str());
    return env.empty() ? resourceRootBeside(executableDir()) : absoluteFolder(env);
}

FileUtils::FileUtils() : root_(defaultResourceRoot()) {}

void FileUtils::setResourceRoot(const std::string& dir) {
    root_ = absoluteFolder(dir);
    purgeCachedPaths();
}

void FileUtils::purgeCachedPaths() {
    std::lock_guard<std::mutex> lock(foundMutex_);
    found_.clear();
}

// Even a path added in front comes after the root, which lookUp tries first. A relative path is
// joined to the root only at lookup, so it follows later changes of the root.
void FileUtils::addSearchPath(const std::string& dir, bool front) {
    std::string d = withSlash(dir);
    if (front)
        searchPaths_.insert(searchPaths_.begin(), d);
    else
        searchPaths_.push_back(d);
    purgeCachedPaths();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& dirs) {
    searchPaths_.clear();
    purgeCachedPaths();
    for (const std::string& d : dirs) addSearchPath(d);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty() || hasNul(name)) return std::string();
    {
        std::lock_guard<std::mutex> lock(foundMutex_);
        auto it = found_.find(name);
        if (it != found_.end()) return it->second;
    }
    // The lock is not held during the disk lookup, so slow stat calls do not hold up other
    // threads. Two threads may then look up the same name; emplace keeps the first entry.
    std::string path = lookUp(name);
    if (!path.empty()) {
        std::lock_guard<std::mutex> lock(foundMutex_);
        found_.emplace(name, path);
    }
    return path;
}

// The name must not be empty, because front() needs a character; fullPathForFilename has checked
// that.
std::string FileUtils::lookUp(const std::string& name) const {
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    std::string candidate = root_ + name;
    if (isRegularFile(candidate)) return candidate;
    for (const std::string& sp : searchPaths_) {
        // With root "/g/" and name "a.png", the search path "ui/" gives "/g/ui/a.png" and "/mods/"
        // gives "/mods/a.png".
        candidate = (!sp.empty() && sp.front() == '/' ? sp : root_ + sp) + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return std::string();
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

bool FileUtils::isDirectoryExist(const std::string& path) const {
    if (path.empty() || hasNul(path)) return false;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty() || hasNul(path)) return false;
    std::string partial;
    size_t pos = 0;
    // For "/a/b" the prefixes are "", "/a" and "/a/b". Levels that exist already pass as EEXIST.
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        partial = path.substr(0, slash);
        pos = slash + 1;
        if (partial.empty()) continue; // leading '/'
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
            log("FileUtils: cannot create folder %s: %s", partial.c_str(), std::strerror(errno));
            return false;
        }
    }
    // mkdir also reports EEXIST when a plain file has the name, so the end result is checked once
    // more.
    if (!isDirectoryExist(path)) {
        log("FileUtils: %s exists but is not a folder", path.c_str());
        return false;
    }
    return true;
}

std::optional<Data> FileUtils::getDataFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) {
        log("FileUtils: file not found: %s", name.c_str());
        return std::nullopt;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f && errno == ENOENT) {
        // Removed since it was found: look again, it may lie in a later search path.
        {
            std::lock_guard<std::mutex> lock(foundMutex_);
            found_.erase(name);
        }
        path = fullPathForFilename(name);
        if (path.empty()) {
            log("FileUtils: file not found: %s", name.c_str());
            return std::nullopt;
        }
        // There is one retry only; if this open fails too, the error is logged below.
        f = std::fopen(path.c_str(), "rb");
    }
    if (!f) {
        log("FileUtils: cannot open %s: %s", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    Data data;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    // fread returns 0 both at the end and on an error, and only ferror tells them apart. A partial
    // read is dropped, so callers never get a cut-off file as if it were whole.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        log("FileUtils: read error in %s", path.c_str());
        return std::nullopt;
    }
    return data;
}

// A missing file and an empty one give the same result; use getDataFromFile to tell them apart.
std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::optional<Data> data = getDataFromFile(name);
    if (!data) return std::string();
    return std::string(data->begin(), data->end());
}

ValueMap FileUtils::getValueMapFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) {
        log("FileUtils: plist not found: %s; using an empty dictionary", name.c_str());
        return ValueMap{};
    }
    // The found path, not the name, goes to the parser, so its log lines show which folder the
    // file came from.
    return plist::parseDictionary(getStringFromFile(path), path);
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) {
        log("FileUtils: plist not found: %s; using an empty array", name.c_str());
        return ValueVector{};
    }
    Value v = plist::parse(getStringFromFile(path), path);
    // A malformed document parses as an empty dictionary, so it ends up here as well.
    if (v.getType() != Value::Type::VECTOR) {
        log("plist %s: top level is not an array; read as an empty one", path.c_str());
        return ValueVector{};
    }
    return std::move(v.asValueVector());
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) const {
    if (fullPath.empty() || hasNul(fullPath)) {
        log("FileUtils: refusing to write to an empty or invalid path");
        return false;
    }
    std::string parent = parentOf(fullPath);
    if (!parent.empty() && !isDirectoryExist(parent) && !createDirectory(parent)) return false;
    // Write beside the target and rename over it, so a crash mid-write leaves
    // either the old file or the new one, never half of each.
    std::string tmp = fullPath + ".tmp-" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("FileUtils: cannot write %s: %s", fullPath.c_str(), std::strerror(errno));
        return false;
    }
    // The bytes must be on disk before the rename, or a power cut could leave the new name on
    // incomplete content.
    bool ok = writeAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
    // Kept now, because close and unlink may change errno before the log line is written.
    int err = errno;
    // close stands first so that it runs even when the write failed; the other way round, && would
    // skip it and leak the descriptor.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(tmp.c_str(), fullPath.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        log("FileUtils: cannot write %s: %s", fullPath.c_str(), std::strerror(err));
    }
    return ok;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) const {
    return writeDataToFile(Data(text.begin(), text.end()), fullPath);
}

std::string FileUtils::getWritablePath() const {
    std::string dir = writable_;
    // Each source is tried only while dir is still empty, so the order of these steps is their
    // precedence.
    if (dir.empty()) dir = envOrEmpty(product().envName("DATA_DIR").c_str());
    if (dir.empty()) {
        // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
        std::string xdg = envOrEmpty("XDG_DATA_HOME");
        if (!xdg.empty() && xdg.front() == '/') dir = withSlash(xdg) + product().name;
    }
    if (dir.empty()) {
        std::string home = envOrEmpty("HOME");
        if (!home.empty()) dir = withSlash(home) + ".local/share/" + product().name;
    }
    // The user id in the name gives each user a separate folder under the shared /tmp.
    if (dir.empty()) dir = "/tmp/" + product().name + "-" + std::to_string(::getuid());
    dir = withSlash(dir);
    // The path is returned even when the folder cannot be made; createDirectory has logged why,
    // and writeDataToFile tries again for its parent folder.
    if (!isDirectoryExist(dir)) createDirectory(dir.substr(0, dir.size() - 1));
    return dir;
}

// An empty folder brings back the defaults in getWritablePath.
void FileUtils::setWritablePath(const std::string& dir) { writable_ = dir.empty() ? std::string() : withSlash(dir); }

} // namespace kelp
