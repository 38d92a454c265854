// A save that moves between devices: an export read back gives every key as
// it was stored, type and all; a damaged, foreign, newer or oversized file
// is refused with a reason and leaves the save and its folder untouched; an
// import keeps the save it replaces as a dated export of its own; and the
// offline award counts from the time stamp the file brought.
#include "support/ProgressTestSupport.h"

#include "progress/BattleProgress.h"
#include "progress/GameData.h"
#include "progress/SaveTransfer.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Cell = kelp::UserDefault::Cell;
using kelp::UserDefault;

Cell intCell(long long v) {
    Cell c;
    c.type = UserDefault::kInteger;
    c.integer = v;
    return c;
}
Cell realCell(double v) {
    Cell c;
    c.type = UserDefault::kReal;
    c.real = v;
    return c;
}
Cell bytesCell(int type, std::string bytes) {
    Cell c;
    c.type = type;
    c.bytes = std::move(bytes);
    return c;
}

bool sameCell(const Cell& a, const Cell& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
    case UserDefault::kInteger: return a.integer == b.integer;
    case UserDefault::kReal: return std::memcmp(&a.real, &b.real, sizeof a.real) == 0;
    default: return a.bytes == b.bytes;
    }
}

void expectSameCells(const savetransfer::Cells& got, const savetransfer::Cells& want) {
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [key, cell] : want) {
        auto it = got.find(key);
        ASSERT_NE(it, got.end()) << key;
        EXPECT_TRUE(sameCell(it->second, cell)) << key;
    }
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::string> backupsIn(const std::string& dir) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("save-backup-", 0) == 0) found.push_back(e.path().string());
    }
    return found;
}

class SaveTransferTest : public testsupport::ProgressTest {
protected:
    /// A save with a value of every kind the game stores, under its real keys.
    void fillSave() {
        for (const auto& [key, cell] : sample()) store().setCell(key, cell);
    }
    static savetransfer::Cells sample() {
        const std::string credit("\x9c\x00\x41\xff\x10\x20\x30\x40", 8); // a DES block: any bytes, zeros too
        return {
            {"Coin", realCell(static_cast<float>(5.123f))},
            {"CoinBase", intCell(4)},
            {"CrystalNum", intCell(17)},
            {"StageId", intCell(42)},
            {"guideId", intCell(10)},
            {"guide10002", intCell(0)},
            {"MainCannonInfoLevel", intCell(420)},
            {"MainCannonSkillInfo",
             bytesCell(UserDefault::kText,
                       R"({"MainCannonSkillInfo":[{"skillInfo":{"skillId":1,"level":2,"clickTime":0}}]})")},
            {"ViceCannonSkillInfo", bytesCell(UserDefault::kText, "")},
            {"God3", intCell(12)},
            {"totalMoney2", bytesCell(UserDefault::kBlob, credit)},
            {"Time", intCell(1699990000)},
            {"MainCannonSkillClickTime2", intCell(4102444800LL)}, // past an int: kept as stored
            {"sound", intCell(1)},
            {"oddReal", realCell(0.1)},
            {"tinyReal", realCell(-4.9406564584124654e-324)},
            {"bigReal", realCell(1.7976931348623157e308)},
            {"text_utf8", bytesCell(UserDefault::kText, "caf\xc3\xa9 \xe2\x9c\x93 \"quoted\" \\ \n")},
        };
    }

    std::string exportPath() const { return dir_ + "/export.json"; }
};

TEST_F(SaveTransferTest, ExportThenImportReproducesEveryKey) {
    fillSave();
    const savetransfer::Cells before = savetransfer::readAll(store());
    expectSameCells(before, sample());

    savetransfer::Outcome out = savetransfer::exportSave(store(), exportPath());
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.keys, sample().size());
    const std::string text = slurp(exportPath());
    EXPECT_NE(text.find("\"format\": \"deepshot-save\""), std::string::npos) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("\"checksum\": \"sha256:[0-9a-f]{64}\""))) << text;

    // Into a save folder of another device, whose own keys go.
    const std::string other = dir_ + "/other";
    fs::create_directories(other);
    UserDefault target(other + "/save.sqlite");
    target.setCell("StageId", intCell(3));
    target.setCell("onlyOnTheOtherDevice", intCell(1));
    out = savetransfer::importSave(target, exportPath(), other, true);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.keys, sample().size());
    expectSameCells(savetransfer::readAll(target), sample());

    // The same again once the file has been closed and opened: nothing stayed in memory only.
    {
        UserDefault reopened(other + "/save.sqlite");
        expectSameCells(savetransfer::readAll(reopened), sample());
    }
}

TEST_F(SaveTransferTest, TextThatIsNotUtf8TravelsAsBytes) {
    store().setCell("weird", bytesCell(UserDefault::kText, "a\xff\xfe z"));
    savetransfer::Cells read;
    std::string error;
    ASSERT_TRUE(savetransfer::parseExport(savetransfer::exportText(savetransfer::readAll(store()), 0), read, error))
        << error;
    ASSERT_EQ(read.count("weird"), 1u);
    EXPECT_EQ(read["weird"].type, UserDefault::kBlob);
    EXPECT_EQ(read["weird"].bytes, "a\xff\xfe z");
}

TEST_F(SaveTransferTest, DamagedForeignOrOversizedFilesAreRefusedAndChangeNothing) {
    fillSave();
    ASSERT_TRUE(savetransfer::exportSave(store(), exportPath()).ok);
    const std::string good = slurp(exportPath());
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return t;
    };
    struct Case {
        const char* name;
        std::function<std::string()> text; ///< nullptr: no file at all
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"missing", nullptr, "No such file"},
        {"empty", [] { return std::string(); }, "not JSON, or cut short"},
        {"truncated", [&] { return good.substr(0, good.size() / 2); }, "not JSON, or cut short"},
        {"binary", [] { return std::string("SQLite format 3\0\x10\x00", 19); }, "not JSON"},
        {"another program's JSON", [] { return std::string(R"({"name":"settings","volume":3})"); },
         "not a save export"},
        {"another format", [&] { return replaced("\"deepshot-save\"", "\"other-save\""); }, "not a save export"},
        {"newer version", [&] { return replaced("\"version\": 1", "\"version\": 2"); }, "newer version"},
        {"version zero", [&] { return replaced("\"version\": 1", "\"version\": 0"); }, "format version"},
        {"a value changed", [&] { return replaced("\"value\": 42", "\"value\": 43"); }, "checksum does not match"},
        {"a key removed", [&] { return replaced("\"CrystalNum\"", "\"CrystalNun\""); }, "checksum does not match"},
        {"no checksum", [&] { return replaced("\"checksum\"", "\"checksun\""); }, "no \"checksum\""},
        {"no keys", [&] { return replaced("\"keys\"", "\"kays\""); }, "no \"keys\""},
        {"unknown type", [&] { return replaced("\"type\": \"int\"", "\"type\": \"float\""); }, "unknown type"},
        {"int that is a fraction", [&] { return replaced("\"value\": 42", "\"value\": 42.5"); }, "no whole number"},
        {"data not base64",
         [&] {
             return replaced("\"type\": \"data\",\n      \"value\": \"", "\"type\": \"data\",\n      \"value\": \"!!");
         },
         "no base64"},
        {"key name no save uses", [&] { return replaced("\"CrystalNum\"", "\"Crystal Num'; --\""); }, "key name"},
        {"far too large", [&] { return good + std::string(savetransfer::kMaxFileBytes, ' '); }, "far larger"},
    };
    const savetransfer::Cells before = savetransfer::readAll(store());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir_ + "/damaged.json";
        fs::remove(file);
        if (c.text) spit(file, c.text());
        savetransfer::Outcome out = savetransfer::importSave(store(), file, dir_, true);
        EXPECT_FALSE(out.ok);
        EXPECT_NE(out.error.find(c.reason), std::string::npos) << out.error;
        expectSameCells(savetransfer::readAll(store()), before);
        EXPECT_TRUE(backupsIn(dir_).empty()) << "a refused file makes no backup";
    }
    // A folder in place of the file.
    savetransfer::Outcome out = savetransfer::importSave(store(), dir_, dir_, true);
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.error.find("not a file"), std::string::npos) << out.error;
}

TEST_F(SaveTransferTest, AnImportKeepsTheSaveItReplacesAsADatedBackup) {
    fillSave();
    ASSERT_TRUE(savetransfer::exportSave(store(), exportPath()).ok);
    const savetransfer::Cells exported = savetransfer::readAll(store());

    // The player plays on, then brings the old export back.
    store().setCell("StageId", intCell(77));
    store().setCell("God9", intCell(5));
    const savetransfer::Cells played = savetransfer::readAll(store());
    kelp::Clock::setManual(1767225600.0 + 3661); // 2026-01-01 01:01:01 UTC
    savetransfer::Outcome out = savetransfer::importSave(store(), exportPath(), dir_, true);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.backup, dir_ + "/save-backup-20260101-010101.json");
    expectSameCells(savetransfer::readAll(store()), exported);

    // The backup is an export like any other: it brings the played save back.
    savetransfer::Cells inBackup;
    std::string error;
    ASSERT_TRUE(savetransfer::parseExport(slurp(out.backup), inBackup, error)) << error;
    expectSameCells(inBackup, played);
    // A second import in the same second keeps the first backup.
    savetransfer::Outcome again = savetransfer::importSave(store(), out.backup, dir_, true);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.backup, dir_ + "/save-backup-20260101-010101-2.json");
    expectSameCells(savetransfer::readAll(store()), played);
    EXPECT_EQ(backupsIn(dir_).size(), 2u);

    // Into a folder that had no save there is nothing to keep.
    savetransfer::Outcome fresh = savetransfer::importSave(store(), exportPath(), dir_, false);
    ASSERT_TRUE(fresh.ok);
    EXPECT_EQ(fresh.backup, "");
}

TEST_F(SaveTransferTest, TheOfflineAwardCountsFromTheTimeInTheFile) {
    // Exported on one device an hour ago; the progress singletons of this one
    // had read its own save before the import.
    BattleProgress::setTimeStamp(static_cast<int>(testsupport::kNow) - 3600);
    GameData::sharedGameData()->SetStageId(9);
    ASSERT_TRUE(savetransfer::exportSave(store(), exportPath()).ok);
    GameData::sharedGameData()->SetStageId(5); // what the singleton holds when the file comes in

    const std::string other = dir_ + "/other";
    fs::create_directories(other);
    UserDefault target(other + "/save.sqlite");
    target.setCell("Time", intCell(static_cast<int>(testsupport::kNow) - 60));
    ProgressStore::use(&target);
    ASSERT_TRUE(savetransfer::importSave(target, exportPath(), other, true).ok);
    kelp::Clock::advance(120);
    EXPECT_EQ(BattleProgress::getTimeStamp(), static_cast<int>(testsupport::kNow) - 3600)
        << "the import stamps no time of its own";
    EXPECT_EQ(GameData::sharedGameData()->GetStageId(), 9) << "the singletons read the imported save";
    ProgressStore::use(&store());
}

} // namespace
