// Fish groups are built from a few formation shapes. Offsets are in screen
// points around the path and do not turn with it, so a column keeps its
// shape along the whole route; "front" offsets point the way the group's
// path runs (+x on left-to-right paths, -x on right-to-left ones).
#include "data/Tables.h"
#include "data/DataUtil.h"
#include <cmath>
#include <map>
#include <sstream>

namespace contentgen::data {

namespace {

struct GroupFish {
    int kind;
    double x, y;
};
struct Column {
    double wait;
    std::vector<GroupFish> fish;
};
using Formation = std::vector<Column>;

constexpr double kPi = 3.14159265358979323846;

/// `columns` vertical lines of `count` fish, `gap` apart, one every `wait` seconds.
Formation lines(int kind, int columns, int count, double gap, double wait) {
    Formation f;
    for (int c = 0; c < columns; ++c) {
        Column col{c == 0 ? 0 : wait, {}};
        for (int i = 0; i < count; ++i) col.fish.push_back({kind, 0, (i - (count - 1) / 2.0) * gap});
        f.push_back(col);
    }
    return f;
}

/// A ring of `count` fish of radius r with an optional centre fish (kind 0: none).
Column ring(double wait, int kind, int count, double r, int centreKind) {
    Column col{wait, {}};
    for (int i = 0; i < count; ++i) {
        double a = 2 * kPi * i / count;
        col.fish.push_back({kind, r * std::cos(a), r * std::sin(a)});
    }
    if (centreKind) col.fish.push_back({centreKind, 0, 0});
    return col;
}

/// A V of 2 * arms + 1 fish with the leader in front; dir is +1 or -1.
Column chevron(double wait, int kind, int leaderKind, int arms, double dx, double dy, int dir) {
    Column col{wait, {{leaderKind, 0, 0}}};
    for (int i = 1; i <= arms; ++i) {
        col.fish.push_back({kind, -dir * dx * i, dy * i});
        col.fish.push_back({kind, -dir * dx * i, -dy * i});
    }
    return col;
}

/// A crescent opening backwards: `count` fish on an arc of radius r, span degrees wide.
Column crescent(double wait, int kind, int count, double r, double spanDeg, int dir) {
    Column col{wait, {}};
    for (int i = 0; i < count; ++i) {
        double a = (-spanDeg / 2 + spanDeg * i / (count - 1)) * kPi / 180;
        col.fish.push_back({kind, dir * (r * std::cos(a) - r), r * std::sin(a)});
    }
    return col;
}

/// One fish per column swinging up and down: a snake of `count` fish.
Formation snake(int kind, int count, double amplitude, double phaseStep, double wait) {
    Formation f;
    for (int i = 0; i < count; ++i) f.push_back({i == 0 ? 0 : wait, {{kind, 0, amplitude * std::sin(i * phaseStep)}}});
    return f;
}

/// Two rows of fish, `gap` apart vertically: a train of `count` columns.
Formation train(int kindTop, int kindBottom, int count, double gap, double wait) {
    Formation f;
    for (int i = 0; i < count; ++i)
        f.push_back({i == 0 ? 0 : wait, {{kindTop, 0, gap / 2}, {kindBottom, 0, -gap / 2}}});
    return f;
}

std::map<int, Formation> buildGroups() {
    std::map<int, Formation> g;
    // Spacing keeps neighbours apart: columns leave `wait` x about 75 points/s
    // apart, which is more than the width of the kinds used.
    // 1: a marching block of small fish (left to right, path 71).
    g[1] = lines(1, 6, 5, 55, 1.0);
    // 2: two rings with a larger fish in each centre (right to left, path 72).
    g[2] = {ring(0, 2, 12, 125, 6), ring(4.5, 3, 10, 105, 7)};
    // 3: three chevrons led by a bigger fish (left to right, path 73).
    g[3] = {chevron(0, 4, 8, 2, 80, 65, +1), chevron(3.4, 4, 8, 2, 80, 65, +1), chevron(3.4, 4, 8, 2, 80, 65, +1)};
    // 4: a snake of fish swinging up and down (right to left, path 74).
    g[4] = snake(5, 14, 80, 0.6, 1.05);
    // 5 and 6: two trains that cross each other (paths 75 and 76).
    g[5] = train(1, 2, 9, 64, 0.9);
    g[6] = train(3, 1, 9, 64, 0.9);
    // 7: crescents sweeping up the screen (path 77).
    g[7] = {crescent(0, 3, 7, 150, 140, +1), crescent(3.2, 2, 7, 150, 140, +1)};
    // 8: a big fish escorted by a ring, then a second escort (right to left, path 78).
    g[8] = {ring(0, 1, 10, 135, 9), ring(5.0, 2, 10, 135, 10)};
    // 9: a wide block of middle fish (right to left, path 72).
    g[9] = lines(6, 4, 3, 90, 1.6);
    // 10: a lantern parade: single big fish in a slow line (left to right, path 71).
    g[10] = {Column{0, {{12, 0, 0}}}, Column{3.2, {{13, 0, 0}}}, Column{3.2, {{9, 0, 0}}}, Column{3.2, {{15, 0, 0}}}};
    return g;
}

struct StageGroup {
    int fishid, pathid;
    double wait;
};

// Entry 1 plays during the 50 s special wave; entry 2 is a second
// choreography kept for the later special wave type.
const std::map<int, std::vector<StageGroup>> kStages = {
    {1, {{1, 71, 0}, {2, 72, 5}, {3, 73, 12}, {4, 74, 18}, {5, 75, 25}, {6, 76, 25}, {7, 77, 32}, {8, 78, 36}}},
    {2, {{9, 72, 0}, {10, 71, 4}, {2, 72, 12}, {3, 73, 18}, {4, 74, 24}, {1, 71, 30}, {8, 78, 34}}},
};

} // namespace

plist::Node fishGroupsPlist() {
    auto root = plist::Node::dict();
    for (const auto& [id, cols] : buildGroups()) {
        auto arr = plist::Node::array();
        for (const auto& c : cols) {
            auto col = plist::Node::dict();
            col.set("wait", plist::Node::real(c.wait, 2));
            auto fish = plist::Node::array();
            for (const auto& f : c.fish) {
                auto d = plist::Node::dict();
                d.set("actorname", plist::Node::integer(f.kind));
                d.set("offsetx", plist::Node::real(std::round(f.x * 10) / 10, 1));
                d.set("offsety", plist::Node::real(std::round(f.y * 10) / 10, 1));
                fish.push(std::move(d));
            }
            col.set("fish", std::move(fish));
            arr.push(std::move(col));
        }
        root.set(std::to_string(id), std::move(arr));
    }
    return root;
}

plist::Node fishStagesPlist() {
    auto root = plist::Node::dict();
    for (const auto& [id, groups] : kStages) {
        auto arr = plist::Node::array();
        for (const auto& g : groups) {
            auto d = plist::Node::dict();
            d.set("fishid", plist::Node::integer(g.fishid));
            d.set("pathid", plist::Node::integer(g.pathid));
            d.set("wait", plist::Node::real(g.wait, 2));
            arr.push(std::move(d));
        }
        root.set(std::to_string(id), std::move(arr));
    }
    return root;
}

bool parseViceSkills(const std::string& text, std::vector<ViceSkill>& out) {
    static const char* const kColumns[] = {
        "slot",       "skillId", "attackSelfPercent", "allAttack",  "mainCritAttack", "mainCritAttackRate",
        "mainAttack", "coinAdd", "boxCoinAdd",        "bossAttack", "mainTotalAttack"};
    std::istringstream in(text);
    std::string line;
    std::vector<int> order; // column index in the file -> field index
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::vector<std::string> cells;
        for (std::string c; ls >> c;) cells.push_back(c);
        if (cells.empty()) continue;
        if (order.empty()) {
            for (const auto& c : cells) {
                int found = -1;
                for (int i = 0; i < 11; ++i)
                    if (c == kColumns[i]) found = i;
                if (found < 0) {
                    logLine("vice skills: unknown column '%s'", c.c_str());
                    return false;
                }
                order.push_back(found);
            }
            if (order.size() != 11) {
                logLine("vice skills: the header must name all 11 columns");
                return false;
            }
            continue;
        }
        if (cells.size() != order.size()) {
            logLine("vice skills line %d: %zu cells, want 11", lineNo, cells.size());
            return false;
        }
        ViceSkill r;
        int* ints[] = {
            &r.slot,       &r.skillId, &r.attackSelfPercent, &r.allAttack, &r.mainCritAttack, &r.mainCritAttackRate,
            &r.mainAttack, &r.coinAdd, &r.boxCoinAdd,        &r.bossAttack};
        for (size_t i = 0; i < cells.size(); ++i) {
            char* end = nullptr;
            double v = std::strtod(cells[i].c_str(), &end);
            if (!end || *end) {
                logLine("vice skills line %d: '%s' is not a number", lineNo, cells[i].c_str());
                return false;
            }
            if (order[i] == 10)
                r.mainTotalAttack = v;
            else if (v != std::floor(v)) {
                logLine("vice skills line %d: '%s' must be whole", lineNo, cells[i].c_str());
                return false;
            } else
                *ints[order[i]] = static_cast<int>(v);
        }
        if (r.slot < 1 || r.slot > 10 || r.skillId < 1 || r.skillId > 8) {
            logLine("vice skills line %d: slot %d skill %d out of range", lineNo, r.slot, r.skillId);
            return false;
        }
        for (const auto& o : out)
            if (o.slot == r.slot && o.skillId == r.skillId) {
                logLine("vice skills line %d: slot %d skill %d repeated", lineNo, r.slot, r.skillId);
                return false;
            }
        out.push_back(r);
    }
    if (out.size() != 80) {
        logLine("vice skills: %zu rows, want 10 slots x 8 skills", out.size());
        return false;
    }
    return true;
}

plist::Node viceSkillsPlist(const std::vector<ViceSkill>& rows) {
    auto root = plist::Node::dict();
    for (int slot = 1; slot <= 10; ++slot) {
        auto arr = plist::Node::array();
        for (int skill = 1; skill <= 8; ++skill)
            for (const auto& r : rows) {
                if (r.slot != slot || r.skillId != skill) continue;
                auto d = plist::Node::dict();
                d.set("skillId", plist::Node::integer(r.skillId));
                d.set("attackSelfPercent", plist::Node::integer(r.attackSelfPercent));
                d.set("allAttack", plist::Node::integer(r.allAttack));
                d.set("mainCritAttack", plist::Node::integer(r.mainCritAttack));
                d.set("mainCritAttackRate", plist::Node::integer(r.mainCritAttackRate));
                d.set("mainAttack", plist::Node::integer(r.mainAttack));
                d.set("coinAdd", plist::Node::integer(r.coinAdd));
                d.set("boxCoinAdd", plist::Node::integer(r.boxCoinAdd));
                d.set("bossAttack", plist::Node::integer(r.bossAttack));
                d.set("mainTotalAttack", plist::Node::real(r.mainTotalAttack, 2));
                arr.push(std::move(d));
            }
        root.set(std::to_string(slot), std::move(arr));
    }
    return root;
}

} // namespace contentgen::data
