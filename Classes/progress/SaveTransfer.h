#pragma once
// A save that moves between devices: the whole store written to one portable
// JSON file and read back (docs/save-data.md, "A save that moves"). The file
// holds every key of the save with its stored type, a format name and version
// and a SHA-256 of the keys; a file that fails any check changes nothing.
#include "kelp/base/UserDefault.h"

#include <cstdint>
#include <map>
#include <string>

namespace savetransfer {

/// What the "format" member says; a file without it is not an export.
inline constexpr const char* kFormat = "deepshot-save";
/// The format version written; files of a newer version are refused.
inline constexpr int kFormatVersion = 1;
/// A save is a few kilobytes; a file far larger is no export of one.
inline constexpr size_t kMaxFileBytes = 1024 * 1024;
inline constexpr size_t kMaxKeys = 10000;
inline constexpr size_t kMaxKeyBytes = 64;
inline constexpr size_t kMaxValueBytes = 64 * 1024;

using Cells = std::map<std::string, kelp::UserDefault::Cell>;

/// Every key of `store` with its value.
Cells readAll(kelp::UserDefault& store);
/// The export file's text for `cells`, stamped with `exportedAt` (seconds
/// since the epoch) and the game's version.
std::string exportText(const Cells& cells, int64_t exportedAt);
/// Checks an export's text (format, version, checksum, every key and value);
/// fills `out` and returns true, or says why not in `error`.
bool parseExport(const std::string& text, Cells& out, std::string& error);

struct Outcome {
    bool ok = false;
    std::string error;  ///< why not, one line naming the problem
    size_t keys = 0;    ///< keys written or read
    std::string backup; ///< import: the file the previous save was kept in ("" = there was none)
};

/// Reads and checks the export in `path` without changing anything (the
/// browser page asks before it restarts the game on a file).
Outcome checkSave(const std::string& path);
/// Writes the whole of `store` to `path` (replaced atomically).
Outcome exportSave(kelp::UserDefault& store, const std::string& path);
/// Reads `path` into `store`: checks it, keeps what the store held as an
/// export named save-backup-<UTC date and time>.json in `backupDir`, then
/// replaces every key in one commit. `hadSave` false: the store was new, so
/// there is nothing to back up. On any failure the store is as it was.
Outcome importSave(kelp::UserDefault& store, const std::string& path, const std::string& backupDir, bool hadSave);

} // namespace savetransfer
