// contentgen --out DIR --content DIR --sheets DIR [--icons DIR] [--threads N]
#include "Generators.h"
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    contentgen::Context ctx;
    // hardware_concurrency may return 0 when the count is unknown, so the default is at least 2;
    // only --threads can bring it down to 1.
    ctx.threads = std::max(2u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it. An option at the
        // end of the line stops the program with status 2.
        auto next = [&](std::string& dst) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "contentgen: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            dst = argv[++i];
        };
        if (a == "--out")
            next(ctx.outDir);
        else if (a == "--content")
            next(ctx.contentDir);
        else if (a == "--sheets")
            next(ctx.sheetsDir);
        else if (a == "--icons")
            next(ctx.iconsDir);
        else if (a == "--threads") {
            std::string v;
            next(v);
            // atoi gives 0 for text without a number, so "abc", "0" and "-3" end up as 1.
            ctx.threads = std::max(1, std::atoi(v.c_str()));
        } else {
            std::fprintf(stderr, "contentgen: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (ctx.outDir.empty() || ctx.contentDir.empty()) {
        std::fprintf(stderr, "usage: contentgen --out DIR --content DIR [--sheets DIR] [--icons DIR] [--threads N]\n");
        return 2;
    }
    // With --out build/res this becomes build/res/../content-sheets, a sibling of the output
    // folder.
    if (ctx.sheetsDir.empty()) ctx.sheetsDir = ctx.outDir + "/../content-sheets";
    bool ok = true;
    // The halves share nothing but the output tree; run them side by side.
    bool artOk = true;
    std::thread art([&] { artOk = contentgen::generateArt(ctx); });
    ok = contentgen::generateData(ctx);
    // A failure here is only recorded: returning before join would destroy a running thread, which
    // ends the program.
    if (!ctx.iconsDir.empty() && !contentgen::writeAppIcons(ctx.iconsDir, ctx.contentDir)) ok = false;
    art.join();
    return (ok && artOk) ? 0 : 1;
}
