#pragma once
// The name of the program built on the engine, which the engine needs for
// the window title, its folders and files and its environment variables.
// The program sets it first thing in main(), before any engine object is
// made (the file utilities read it when first asked); tests set their own.
#include <string>

namespace kelp {

struct Product {
    /// Folder and file names: the save folder ($XDG_DATA_HOME/<name>), an
    /// installed content tree (PREFIX/share/<name>), temporary files.
    std::string name = "kelp";
    /// The window title.
    std::string title = "kelp";
    /// Environment variables: <prefix>_DATA_DIR, <prefix>_RESOURCES,
    /// <prefix>_AUDIO.
    std::string envPrefix = "KELP";

    /// The environment variable `<envPrefix>_<suffix>`.
    std::string envName(const char* suffix) const { return envPrefix + "_" + suffix; }
};

/// The program's product; the defaults above until setProduct().
const Product& product();
void setProduct(Product p);

} // namespace kelp
