/*
 * Places painted frames on the smallest page that holds them, copies their pixels there and writes
 * the page with its frame list. packAtlas tries page sizes by growing area, each with a fresh
 * Skyline, and fills the Atlas only once all frames have a place; writeAtlas then turns that Atlas
 * into two files. parallelFor is an independent helper that spreads indexed work over threads.
 * Packing keeps no state between calls, so several atlases can be packed at once.
 */
#include "art/Atlas.h"
#include "art/Armature.h"
#include "art/Output.h"
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

namespace contentgen::art {

namespace {

// Added on the right and bottom of a box only; PackedFrame keeps the size without it.
constexpr int kPad = 2; // transparent gap so filtering never bleeds a neighbour in

// The filled part of a page, stored as its lower edge: y grows downward and everything above a
// segment's y counts as taken. Segments run left to right without gaps and their widths add up to
// W, which fit relies on. Space left under a box that spans uneven segments is lost.
struct Skyline {
    struct Seg {
        int x, y, w;
    };
    int W, H;
    std::vector<Seg> segs;
    Skyline(int w, int h) : W(w), H(h), segs{{0, 0, w}} {}

    // Lowest top edge for a w x h box starting at segment i, or -1.
    int fit(size_t i, int w, int h) const {
        int x = segs[i].x;
        if (x + w > W) return -1;
        int y = 0, left = w;
        // The box has to clear the deepest segment it spans. For segments {0,0,10} and {10,5,10},
        // a box 15 wide starting at the first takes left from 15 to 5 to -5 and lands at y 5.
        for (size_t j = i; left > 0; ++j) {
            if (j >= segs.size()) return -1;
            y = std::max(y, segs[j].y);
            if (y + h > H) return -1;
            left -= segs[j].w;
        }
        return y;
    }

    bool place(int w, int h, int& ox, int& oy) {
        bool found = false;
        int bestY = 0, bestX = 0;
        for (size_t i = 0; i < segs.size(); ++i) {
            int y = fit(i, w, h);
            if (y < 0) continue;
            if (!found || y < bestY || (y == bestY && segs[i].x < bestX)) {
                found = true;
                bestY = y;
                bestX = segs[i].x;
            }
        }
        if (!found) return false;
        ox = bestX;
        oy = bestY;
        // Raise the skyline under the new box.
        Seg ns{bestX, bestY + h, w};
        std::vector<Seg> out;
        // Cuts the new box's span out of the old segments. On {0,0,64}, a box 20 wide and 12 high
        // at x 0 leaves {20,0,44} and adds {0,12,20}.
        for (auto& s : segs) {
            int s0 = s.x, s1 = s.x + s.w, n0 = ns.x, n1 = ns.x + ns.w;
            if (s1 <= n0 || s0 >= n1) {
                out.push_back(s);
                continue;
            }
            if (s0 < n0) out.push_back({s0, s.y, n0 - s0});
            if (s1 > n1) out.push_back({n1, s.y, s1 - n1});
        }
        out.push_back(ns);
        std::sort(out.begin(), out.end(), [](const Seg& a, const Seg& b) { return a.x < b.x; });
        // Merge neighbours of equal height.
        segs.clear();
        for (auto& s : out) {
            if (!segs.empty() && segs.back().y == s.y && segs.back().x + segs.back().w == s.x)
                segs.back().w += s.w;
            else
                segs.push_back(s);
        }
        return true;
    }
};

} // namespace

bool packAtlas(const std::string& plist, const std::string& page, std::vector<Frame>& frames, int maxSide, Atlas& out) {
    // Sorting indices leaves the caller's frames in their order. The name settles equal sizes, so
    // the layout does not depend on input order while names differ.
    std::vector<size_t> order(frames.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Image& A = frames[a].img;
        const Image& B = frames[b].img;
        if (A.height() != B.height()) return A.height() > B.height();
        if (A.width() != B.width()) return A.width() > B.width();
        return frames[a].name < frames[b].name;
    });
    // Pages are square or twice as wide as high: 64x32, 64x64, 128x64, 128x128 and so on. A
    // maxSide below 64 gives no candidates, so packing fails.
    std::vector<std::pair<int, int>> sizes;
    for (int w = 64; w <= maxSide; w *= 2)
        for (int h = w / 2; h <= w; h *= 2)
            if (h >= 32) sizes.push_back({w, h});
    std::sort(sizes.begin(), sizes.end(), [](auto& a, auto& b) {
        long long aa = 1LL * a.first * a.second, bb = 1LL * b.first * b.second;
        if (aa != bb) return aa < bb;
        return a.first > b.first;
    });
    long long need = 0;
    for (auto& f : frames) need += 1LL * (f.img.width() + kPad) * (f.img.height() + kPad);
    for (auto [W, H] : sizes) {
        // A page smaller than the padded frames' total area cannot work, so the slower placement
        // is skipped.
        if (1LL * W * H < need) continue;
        Skyline sky(W, H);
        std::vector<PackedFrame> placed(frames.size());
        bool ok = true;
        for (size_t i : order) {
            int x, y;
            if (!sky.place(frames[i].img.width() + kPad, frames[i].img.height() + kPad, x, y)) {
                ok = false;
                break;
            }
            placed[i] = {frames[i].name, x, y, frames[i].img.width(), frames[i].img.height(), frames[i].density};
        }
        if (!ok) continue;
        out.plist = plist;
        out.page = page;
        out.width = W;
        out.height = H;
        out.frames = std::move(placed);
        std::sort(out.frames.begin(), out.frames.end(), [](auto& a, auto& b) { return a.name < b.name; });
        out.image = Image(W, H);
        Pen cr(out.image);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        // The placed frames are now sorted by name, so index i no longer matches and the lookup
        // goes by name. Names must therefore be unique within an atlas.
        for (size_t i = 0; i < frames.size(); ++i) {
            auto it =
                std::find_if(out.frames.begin(), out.frames.end(), [&](auto& p) { return p.name == frames[i].name; });
            cairo_set_source_surface(cr, frames[i].img.surface(), it->x, it->y);
            cairo_rectangle(cr, it->x, it->y, it->w, it->h);
            cairo_fill(cr);
        }
        return true;
    }
    std::fprintf(stderr, "contentgen: %s does not fit a %dx%d page\n", plist.c_str(), maxSide, maxSide);
    return false;
}

std::string atlasPlist(const Atlas& a) {
    auto rect = [](int x, int y, int w, int h) {
        return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
               std::to_string(h) + "}}";
    };
    PValue framesDict = PValue::dict();
    for (auto& f : a.frames) {
        PValue d = PValue::dict();
        d.set("frame", PValue::str(rect(f.x, f.y, f.w, f.h)));
        d.set("offset", PValue::str("{0,0}"));
        d.set("rotated", PValue::boolean(false));
        d.set("sourceColorRect", PValue::str(rect(0, 0, f.w, f.h)));
        d.set("sourceSize", PValue::str("{" + std::to_string(f.w) + "," + std::to_string(f.h) + "}"));
        // Drawn at the size it is shown: the engine divides the pixels by it.
        if (f.density != 1) d.set("density", PValue::str(num(f.density)));
        framesDict.set(f.name, std::move(d));
    }
    // Without a slash, npos + 1 wraps to 0 and the whole name is kept.
    std::string tex = a.page.substr(a.page.find_last_of('/') + 1);
    PValue meta = PValue::dict();
    meta.set("format", PValue::integer(2));
    meta.set("realTextureFileName", PValue::str(tex));
    meta.set("size", PValue::str("{" + std::to_string(a.width) + "," + std::to_string(a.height) + "}"));
    meta.set("textureFileName", PValue::str(tex));
    PValue root = PValue::dict();
    root.set("frames", std::move(framesDict));
    root.set("metadata", std::move(meta));
    return root.xml();
}

bool writeAtlas(const std::string& outDir, const Atlas& a, PageFormat format) {
    // The page is written even if the list fails, because the write call stands before "&& ok".
    bool ok = writeText(outDir + "/" + a.plist, atlasPlist(a));
    if (format == PageFormat::Png)
        ok = writePng(outDir + "/" + a.page, a.image) && ok;
    else
        ok = writeBytes(outDir + "/" + a.page, encodePvrCcz(a.image)) && ok;
    return ok;
}

// fetch_add hands each index to exactly one worker, so quick workers take more jobs. At least one
// thread starts, even for n = 0, where it ends at once. fn must not throw: an exception leaving a
// std::thread ends the program.
void parallelFor(int threads, size_t n, const std::function<void(size_t)>& fn) {
    std::atomic<size_t> next{0};
    int t = std::max(1, std::min<int>(threads, int(n)));
    std::vector<std::thread> pool;
    for (int i = 0; i < t; ++i)
        pool.emplace_back([&] {
            for (size_t k; (k = next.fetch_add(1)) < n;) fn(k);
        });
    for (auto& th : pool) th.join();
}

} // namespace contentgen::art
