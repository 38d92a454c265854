// The sound manager and Config against the engine's recording audio backend:
// the switches, the interval rule, the preload bookkeeping, the music rules
// and the order of the tear-down.
#include "media/Config.h"
#include "media/SoundManager.h"
#include "media/SoundPoolManager.h"
#include "progress/ProgressStore.h"

#include "support/ProgressTestSupport.h"

#include "kelp/audio/AudioBackend.h"
#include "kelp/audio/AudioEngine.h"
#include "kelp/base/Clock.h"
#include "kelp/base/Log.h"
#include "kelp/base/UserDefault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Interval clocks are kept per path, so the tests that mean the same clock share this one.
const char* const kCoin = "Sound/ogg/coin.ogg";

// Gives each test a new manager, Config at its defaults and a backend that records calls instead
// of playing. Tests drive the manager or Config and then read record_ or the log lines.
class SoundTest : public testsupport::ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        // Deleting a manager stops sounds and ends the engine. That is done before the recorder
        // goes in, so nothing left by earlier code shows up in this test's record.
        SoundManager::destory();
        Config::reset();
        record_ = kelp::AudioEngine::useRecordingBackend();
    }

    void TearDown() override {
        // The manager goes while the recorder is still installed, so its last stop and unload
        // calls do not reach the default backend. Only then is the engine ended and the default
        // put back.
        SoundManager::destory();
        kelp::AudioEngine::end();
        kelp::AudioEngine::useDefaultBackend();
        Config::reset();
        ProgressTest::TearDown();
    }

    // Makes the manager on first use, also after a destory. The cast holds because the shared
    // instance is a SoundPoolManager; the tests need it for the accessors of that type.
    SoundPoolManager* manager() { return static_cast<SoundPoolManager*>(SoundManager::sharedSoundManager()); }
    size_t count(const char* op) const { return record_->count(op); }
    /// A line said exactly so.
    bool logged(const std::string& line) const { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); }

    // Shared with the recording backend and used both ways: tests read the calls from it, and set
    // failingFiles or the music flags to steer what the backend answers.
    std::shared_ptr<kelp::AudioRecord> record_;
};

// -1 means the manager refused, without asking the engine. The switch is looked at before the
// interval clock, so requests made while effects are off leave no entry behind.
TEST_F(SoundTest, EffectsSwitchedOffPlayNothingAndLeaveTheIntervalClocksAlone) {
    manager()->setSound(false);
    EXPECT_EQ(manager()->playEffect("Sound/ogg/click.ogg", false), -1);
    EXPECT_EQ(manager()->playEffectWithInterval(kCoin, 0.5f), -1);
    EXPECT_EQ(manager()->playEffectWithInterval(kCoin, 0.5f), -1);
    EXPECT_TRUE(manager()->getLastPlayTimes().empty());
    EXPECT_EQ(count("playEffect"), 0u);
}

TEST_F(SoundTest, EffectsGoToTheEngineUnchangedWithNeutralPitchPanAndGain) {
    const int id = manager()->playEffect("Sound/ogg/click.ogg", true);
    ASSERT_EQ(count("playEffect"), 1u);
    const kelp::AudioCall call = record_->callsTo("playEffect")[0];
    EXPECT_EQ(call.file, "Sound/ogg/click.ogg");
    EXPECT_TRUE(call.loop);
    EXPECT_FLOAT_EQ(call.pitch, 1.0f);
    EXPECT_FLOAT_EQ(call.pan, 0.0f);
    EXPECT_FLOAT_EQ(call.gain, 1.0f);
    // The id comes from the engine as it is, so a caller can pass it to stopEffect later.
    EXPECT_EQ(id, call.id);
    EXPECT_GE(id, 1);
}

// 0 is the engine's failure, unlike the -1 of a refusal. There is one retry and no more: two
// calls, and the answer of the second is returned.
TEST_F(SoundTest, AFailedStartIsTriedOnceMoreAndItsAnswerReturned) {
    record_->failingFiles.insert("Sound/ogg/bomb.ogg");
    EXPECT_EQ(manager()->playEffect("Sound/ogg/bomb.ogg", false), 0);
    EXPECT_EQ(count("playEffect"), 2u);
}

// -1 and 0 are what playEffect returns when nothing started, so a caller may hand its result back
// unchecked. Any id from 1 up goes to the engine; 7 was never started here.
TEST_F(SoundTest, StopEffectIgnoresIdsBelowOne) {
    manager()->stopEffect(-1);
    manager()->stopEffect(0);
    EXPECT_EQ(count("stopEffect"), 0u);
    manager()->stopEffect(7);
    ASSERT_EQ(count("stopEffect"), 1u);
    EXPECT_EQ(record_->callsTo("stopEffect")[0].id, 7);
    EXPECT_TRUE(logged("stop effect 7"));
}

// Each row: seconds the clock moves before the request, and whether it plays.
struct IntervalStep {
    double advance;
    bool plays;
};

// The steps of a case build on each other: the clock and the manager run on from one request to
// the next.
struct IntervalCase {
    const char* name;
    float minInterval;
    std::vector<IntervalStep> steps;
};

class IntervalRule : public SoundTest, public ::testing::WithParamInterface<IntervalCase> {};

// Both times are cut to whole seconds before they are compared, so an interval of 0.5 really means
// that a new second has begun. A request stores its time whether it plays or not.
TEST_P(IntervalRule, PlaysOnlyWhenEnoughWholeSecondsPassedSinceTheLastRequest) {
    const IntervalCase& c = GetParam();
    for (size_t i = 0; i < c.steps.size(); ++i) {
        kelp::Clock::advance(c.steps[i].advance);
        const int id = manager()->playEffectWithInterval(kCoin, c.minInterval);
        EXPECT_EQ(id > 0, c.steps[i].plays) << "request " << i;
        // The expected value is cut in the same way as the stored one. at() throws if the request
        // left no entry, which fails the test too.
        EXPECT_EQ(manager()->getLastPlayTimes().at(kCoin), static_cast<int>(kelp::Clock::nowSeconds()))
            << "request " << i << " must move the clock";
    }
}

// With the start taken as 0, CoinRule asks at 0, 0, 0.4, 1.4, 1.6 and 2.6 seconds, which is second
// 0, 0, 0, 1, 1 and 2; it plays where the second changes. SuppressedMovesClock asks at 0, 1, 2 and
// 4: the gaps are 1, 1 and 2, and only the last reaches 2, so a gap equal to the interval is
// enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntervalRule,
    ::testing::Values(
        // The first request only starts the clock; the coin rule then plays once per new second.
        IntervalCase{"CoinRule", 0.5f, {{0, false}, {0, false}, {0.4, false}, {1.0, true}, {0.2, false}, {1.0, true}}},
        // Suppressed requests move the clock: two requests a second apart never reach 2 s.
        IntervalCase{"SuppressedMovesClock", 2.0f, {{0, false}, {1.0, false}, {1.0, false}, {2.0, true}}},
        IntervalCase{"ZeroIntervalPlaysFromSecondRequest", 0.0f, {{0, false}, {0, true}, {0, true}}}),
    [](const ::testing::TestParamInfo<IntervalCase>& info) { return std::string(info.param.name); });

// The second that passed counts for the coin alone. The other file is asked for the first time, so
// that request only starts its clock.
TEST_F(SoundTest, IntervalClocksArePerFile) {
    manager()->playEffectWithInterval(kCoin, 0.5f);
    kelp::Clock::advance(1.0);
    EXPECT_EQ(manager()->playEffectWithInterval("Sound/ogg/coinGet.ogg", 0.5f), -1);
    EXPECT_GT(manager()->playEffectWithInterval(kCoin, 0.5f), 0);
}

// The list keeps names in the order they were first asked for. The tear-down unloads in this
// order, so a repeated name would also be unloaded twice.
TEST_F(SoundTest, BuffEffectPreloadsEachNameOnce) {
    manager()->buffEffect("Sound/ogg/click.ogg");
    manager()->buffEffect("Sound/ogg/coin.ogg");
    manager()->buffEffect("Sound/ogg/click.ogg");
    EXPECT_EQ(count("preloadEffect"), 2u);
    EXPECT_EQ(manager()->getBufferedEffects(), (std::vector<std::string>{"Sound/ogg/click.ogg", "Sound/ogg/coin.ogg"}));
}

// A name that was not preloaded gets a log line and no engine call. Taking one out of the middle
// leaves the order of the others as it was.
TEST_F(SoundTest, ClearByFilenameUnloadsListedNamesAndLogsUnknownOnes) {
    for (const char* f : {"Sound/ogg/a.ogg", "Sound/ogg/b.ogg", "Sound/ogg/c.ogg"}) manager()->buffEffect(f);
    manager()->clearByFilename("Sound/ogg/none.ogg");
    EXPECT_TRUE(logged("buff clear not find sound Sound/ogg/none.ogg"));
    EXPECT_EQ(count("unloadEffect"), 0u);

    manager()->clearByFilename("Sound/ogg/b.ogg");
    EXPECT_TRUE(logged("buff clear effect sound Sound/ogg/b.ogg"));
    ASSERT_EQ(count("unloadEffect"), 1u);
    EXPECT_EQ(record_->callsTo("unloadEffect")[0].file, "Sound/ogg/b.ogg");
    EXPECT_EQ(manager()->getBufferedEffects(), (std::vector<std::string>{"Sound/ogg/a.ogg", "Sound/ogg/c.ogg"}));
}

TEST_F(SoundTest, PlayBackgroundLoopsAndRemembersTheTrack) {
    manager()->setMusic(true);
    manager()->playBackground("Sound/ogg/CommonBg.mp3");
    ASSERT_EQ(count("playBackgroundMusic"), 1u);
    EXPECT_TRUE(record_->callsTo("playBackgroundMusic")[0].loop);
    EXPECT_EQ(manager()->getBgPath(), "Sound/ogg/CommonBg.mp3");

    // A new track stops the playing one first, keeping its data.
    manager()->playBackground("Sound/ogg/BossWarning.mp3");
    ASSERT_EQ(count("stopBackgroundMusic"), 1u);
    EXPECT_FALSE(record_->callsTo("stopBackgroundMusic")[0].releaseData);
    EXPECT_EQ(record_->musicFile, "Sound/ogg/BossWarning.mp3");
}

TEST_F(SoundTest, PlayBackgroundWithMusicOffStopsTheTrackAndRemembersTheNewOne) {
    manager()->setMusic(true);
    manager()->playBackground("Sound/ogg/CommonBg.mp3");
    manager()->setMusic(false);
    // Paused is not playing; make it play again to see the stop.
    record_->musicPaused = false;
    // Drops the recorded calls but not the playing flag, so the manager still sees a track that it
    // has to stop.
    record_->clear();
    manager()->playBackground("Sound/ogg/CommonBg2.mp3");
    EXPECT_EQ(count("stopBackgroundMusic"), 1u);
    EXPECT_EQ(count("playBackgroundMusic"), 0u);
    EXPECT_EQ(manager()->getBgPath(), "Sound/ogg/CommonBg2.mp3");

    // Music on plays what the game plays now, not the track of screens ago.
    manager()->setMusic(true);
    ASSERT_EQ(count("playBackgroundMusic"), 1u);
    EXPECT_EQ(record_->callsTo("playBackgroundMusic")[0].file, "Sound/ogg/CommonBg2.mp3");
}

// With no track asked for yet there is nothing to start. A request made while music is off is
// still remembered, so switching on later plays it.
TEST_F(SoundTest, MusicOnWithoutARememberedTrackPlaysNothing) {
    manager()->setMusic(false);
    manager()->setMusic(true);
    EXPECT_EQ(count("playBackgroundMusic"), 0u);
    // A track the player never heard is still the one to play.
    manager()->setMusic(false);
    manager()->playBackground("Sound/ogg/CommonBg.mp3");
    EXPECT_EQ(count("playBackgroundMusic"), 0u);
    manager()->setMusic(true);
    ASSERT_EQ(count("playBackgroundMusic"), 1u);
    EXPECT_EQ(record_->callsTo("playBackgroundMusic")[0].file, "Sound/ogg/CommonBg.mp3");
}

// Each switch alone: the other kind of sound goes on as before, through the
// same calls the browser build's audio makes (one engine, one backend).
TEST_F(SoundTest, MusicAndEffectsSwitchEachAlone) {
    struct Case {
        const char* name;
        bool effects, music;
    };
    for (const Case c : {Case{"both on", true, true}, Case{"music off", true, false}, Case{"effects off", false, true},
                         Case{"both off", false, false}}) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so each row clears the manager, Config and the
        // record itself. The music flags are set by hand because clear() leaves them.
        SoundManager::destory();
        Config::reset();
        record_->clear();
        record_->musicPlaying = false;
        record_->musicPaused = false;
        // Reads the stored switches. Each row ends with both switched on again, so the next one
        // starts from the same state.
        Config::loadGameConfig();
        manager()->playBackground("Sound/ogg/CommonBg.mp3");
        ASSERT_TRUE(record_->musicPlaying);
        if (!c.effects) Config::switchSoundOff();
        if (!c.music) Config::switchMusicOff();
        record_->clear();

        // A coin and a click while the switches are so.
        const int id = manager()->playEffect("Sound/ogg/click.ogg", false);
        EXPECT_EQ(id > 0, c.effects);
        EXPECT_EQ(count("playEffect"), c.effects ? 1u : 0u);
        EXPECT_EQ(record_->musicPlaying && !record_->musicPaused, c.music);
        // A new stage's track: it plays only with music on, effects aside.
        manager()->playBackground("Sound/ogg/CommonBg2.mp3");
        EXPECT_EQ(count("playBackgroundMusic"), c.music ? 1u : 0u);
        EXPECT_EQ(record_->musicPlaying && !record_->musicPaused, c.music);
        EXPECT_EQ(Config::isAnySoundOn(), c.effects || c.music);

        // Switched on again: each comes back without touching the other.
        record_->clear();
        if (!c.music) Config::switchMusicOn();
        // A row that had music off needs one new start. Where music stayed on, the track is
        // already playing and nothing may start it again.
        EXPECT_EQ(count("playBackgroundMusic"), c.music ? 0u : 1u);
        EXPECT_EQ(count("stopAllEffects"), 0u);
        if (!c.effects) Config::switchSoundOn();
        EXPECT_GT(manager()->playEffect("Sound/ogg/click.ogg", false), 0);
        EXPECT_TRUE(record_->musicPlaying && !record_->musicPaused);
        // The track asked for while music was off is the one that comes back, not the one that was
        // playing before.
        EXPECT_EQ(record_->musicFile, "Sound/ogg/CommonBg2.mp3");
    }
}

TEST_F(SoundTest, FirstRunStoresBothSwitchesOnAndClearsTheFlag) {
    Config::loadGameConfig();
    ASSERT_TRUE(Config::isFirstRun());
    Config::switchMusicOn();
    Config::switchSoundOn();
    Config::clearFirstRun();
    // The fallback is the opposite of the expected value here and below, so a key that was never
    // written fails the check.
    EXPECT_TRUE(store().getBoolForKey("sound", false));
    EXPECT_TRUE(store().getBoolForKey("music", false));
    ASSERT_TRUE(store().hasKey("firstrun"));
    EXPECT_FALSE(store().getBoolForKey("firstrun", true));

    // The next launch keeps what the player chose.
    Config::switchSoundOff();
    // Stands for a new launch: what Config holds in memory is dropped, while the store keeps what
    // was written.
    Config::reset();
    Config::loadGameConfig();
    EXPECT_FALSE(Config::isFirstRun());
    EXPECT_FALSE(Config::isSoundOn());
    EXPECT_TRUE(Config::isMusicOn());
    EXPECT_FALSE(manager()->getSound());
    EXPECT_TRUE(manager()->getMusic());
}

// Stored switches must reach both Config and the manager. The pause is sent although no track has
// been started, as setMusic(false) does not ask first.
TEST_F(SoundTest, LoadGameConfigAppliesMusicThenSound) {
    store().setBoolForKey("sound", false);
    store().setBoolForKey("music", false);
    Config::loadGameConfig();
    EXPECT_FALSE(Config::isSoundOn());
    EXPECT_FALSE(Config::isMusicOn());
    EXPECT_FALSE(manager()->getMusic());
    EXPECT_FALSE(manager()->getSound());
    EXPECT_EQ(count("pauseBackgroundMusic"), 1u); // setMusic(false)
}

// Switching off also silences effects that are already sounding, not just later ones. Switching on
// needs nothing more than the next request.
TEST_F(SoundTest, SwitchingSoundOffStopsEveryEffect) {
    Config::switchSoundOff();
    EXPECT_EQ(count("stopAllEffects"), 1u);
    EXPECT_EQ(manager()->playEffect("Sound/ogg/click.ogg", false), -1);
    Config::switchSoundOn();
    EXPECT_GT(manager()->playEffect("Sound/ogg/click.ogg", false), 0);
}

// Config goes further than setMusic(false), which only pauses: it also stops the track and
// releases its data. Nothing is left to resume, so switching on has to play the remembered file
// anew.
TEST_F(SoundTest, SwitchingMusicOffReleasesTheTrackAndOnReplaysItFromTheStart) {
    Config::loadGameConfig();
    manager()->playBackground("Sound/ogg/CommonBg.mp3");
    record_->clear();
    Config::switchMusicOff();
    EXPECT_EQ(record_->summary(), (std::vector<std::string>{"pauseBackgroundMusic()", "stopBackgroundMusic()"}));
    EXPECT_TRUE(record_->callsTo("stopBackgroundMusic")[0].releaseData);
    EXPECT_FALSE(store().getBoolForKey("music", true));

    record_->clear();
    Config::switchMusicOn();
    ASSERT_EQ(count("playBackgroundMusic"), 1u);
    EXPECT_EQ(record_->callsTo("playBackgroundMusic")[0].file, "Sound/ogg/CommonBg.mp3");
    EXPECT_EQ(count("resumeBackgroundMusic"), 0u);
}

// The order matters: effects are stopped before their data is unloaded, and the engine is ended
// last, once nothing needs it. The log shows the derived manager finishing before its base.
TEST_F(SoundTest, DestoryStopsUnloadsInOrderAndShutsTheEngineDown) {
    manager()->buffEffect("Sound/ogg/a.ogg");
    manager()->buffEffect("Sound/ogg/b.ogg");
    // The preloads are cleared from the record and the log, since both are compared as a whole
    // below.
    record_->clear();
    lines_.clear();
    SoundManager::destory();
    EXPECT_EQ(record_->summary(),
              (std::vector<std::string>{"stopAllEffects()", "unloadEffect(Sound/ogg/a.ogg)",
                                        "unloadEffect(Sound/ogg/b.ogg)", "stopBackgroundMusic()", "end()"}));
    EXPECT_FALSE(record_->callsTo("stopBackgroundMusic")[0].releaseData);
    EXPECT_EQ(lines_, (std::vector<std::string>{"buff clear effect sound Sound/ogg/a.ogg",
                                                "buff clear effect sound Sound/ogg/b.ogg", "SoundPoolManager destory",
                                                "SoundManager destory"}));
    SoundManager::destory(); // a second call finds nothing to delete
}

// The player's choice lives in Config, and a new manager takes it from there. Otherwise sound
// would come back on after each tear-down.
TEST_F(SoundTest, AManagerMadeAfterDestoryKeepsThePlayersSwitches) {
    Config::loadGameConfig();
    Config::switchSoundOff();
    SoundManager::destory();
    EXPECT_FALSE(SoundManager::sharedSoundManager()->getSound());
    EXPECT_EQ(SoundManager::sharedSoundManager()->playEffect("Sound/ogg/click.ogg", false), -1);
}

} // namespace
