#pragma once
// Where the game turns a resource file name into the path it hands to the
// engine, and loads stand-alone pictures (backgrounds, the waiting picture).
// A resource's path is its name: the engine's file search finds it.
//
// Callers pass their own character buffer (200 bytes throughout the game).
// Copies never write past `size` and always leave a terminated text; a name
// that does not fit is refused (empty buffer, 0 returned, logged) rather than
// cut into the name of some other file.
namespace kelp {
class Sprite;
class Texture2D;
} // namespace kelp

class ResourceCache {
public:
    /// The process-wide instance (the name is spelled so throughout the game).
    static ResourceCache* sharedReourceCache();
    virtual ~ResourceCache() = default;

    /// The buffer the callers of getResFilePath hand it (any path the game uses fits).
    static constexpr int kPathBufferSize = 200;

    /// Zeroes all `size` bytes of buffer, then copies name into it; 1 on success.
    int getResFilePath(const char* name, char* buffer, int size);
    /// Copies name into buffer like getResFilePath; every name that fits counts as present.
    int IsResExistByFilename(const char* name, char* buffer, int size);
    /// The texture of an image file from the engine's texture cache (loaded
    /// and kept there on first use); null for a missing name or file.
    kelp::Texture2D* getImageByFilename(const char* name);
    /// A new (autoreleased) sprite showing that texture, or null.
    kelp::Sprite* getSpriteByFilename(const char* name);
};
