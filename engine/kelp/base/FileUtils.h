#pragma once
// File access rooted at the resources folder, plus the writable save folder.
// Relative names are looked up through the search paths in order; absolute
// names are used as they are.
#include "kelp/base/Value.h"
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelp {

class FileUtils {
public:
    static FileUtils& getInstance();

    /// The folder relative names resolve against first (default:
    /// $<PREFIX>_RESOURCES, else the content found from the executable;
    /// <name> and <PREFIX> are the program's kelp::product()). A relative
    /// folder is read against the working folder once, here (logged), so
    /// found paths are whole and can be handed back in as names.
    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return root_; }
    void addSearchPath(const std::string& dir, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    void setSearchPaths(const std::vector<std::string>& dirs);
    /// $<PREFIX>_RESOURCES (made absolute) when set, else resourceRootBeside(the executable's folder).
    static std::string defaultResourceRoot();
    /// <exeDir>/Resources/ when that folder exists (a build tree), else
    /// <exeDir>/../share/<name>/ when that one does (an installed tree, any
    /// prefix), else <exeDir>/Resources/.
    static std::string resourceRootBeside(const std::string& exeDir);

    /// Full path of an existing file, or "" when nothing matches. A name once
    /// found answers from memory until the root or the search paths change
    /// (the resources do not move while the game runs; labels and sounds ask
    /// thousands of times); a miss is looked up again every time.
    std::string fullPathForFilename(const std::string& name) const;
    /// Forgets the names found so far (after files were moved or removed).
    void purgeCachedPaths();
    bool isFileExist(const std::string& name) const;
    /// True for an existing directory (absolute, or relative to the working directory).
    bool isDirectoryExist(const std::string& path) const;
    /// mkdir -p; true when the directory exists afterwards.
    bool createDirectory(const std::string& path) const;
    std::optional<Data> getDataFromFile(const std::string& name) const;
    /// Empty string when the file is missing (logged).
    std::string getStringFromFile(const std::string& name) const;
    /// Property lists; a missing or malformed file yields an empty container with a log line.
    ValueMap getValueMapFromFile(const std::string& name) const;
    ValueVector getValueVectorFromFile(const std::string& name) const;
    /// Replaces the file atomically (temporary file, fsync, rename), creating
    /// missing parent folders; false with a log line on failure.
    bool writeStringToFile(const std::string& text, const std::string& fullPath) const;
    bool writeDataToFile(const Data& data, const std::string& fullPath) const;

    /// The save folder, created on demand, ending in '/'. Default
    /// $XDG_DATA_HOME/<name>/ (or ~/.local/share/<name>/); overridden by
    /// setWritablePath (the --data-dir option) or $<PREFIX>_DATA_DIR.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& dir);

private:
    FileUtils();
    std::string root_;
    std::vector<std::string> searchPaths_;
    std::string writable_;
    std::string lookUp(const std::string& name) const;
    mutable std::mutex foundMutex_;
    mutable std::unordered_map<std::string, std::string> found_;
};

} // namespace kelp
