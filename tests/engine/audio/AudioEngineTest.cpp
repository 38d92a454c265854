// The audio engine's three backends: the recording one game tests rely on,
// the silent fallback, and SDL_mixer on SDL's dummy audio driver.
#include "kelp/audio/AudioEngine.h"
#include "kelp/base/Log.h"
#include <gtest/gtest.h>
#include <SDL.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace kelp;
namespace fs = std::filesystem;

namespace {

// Collects log lines while alive.
struct LogCapture {
    std::vector<std::string> lines;
    LogSink previous;
    // The sink captures this, so a capture must stay where it was built. The destructor puts the
    // earlier sink back, which lets captures nest as long as they end in reverse order.
    LogCapture() {
        previous = setLogSink([this](const std::string& l) { lines.push_back(l); });
    }
    ~LogCapture() { setLogSink(previous); }
    // Counts lines and not occurrences, so a line that contains the text twice still counts once.
    size_t countContaining(const std::string& s) const {
        size_t n = 0;
        for (const auto& l : lines)
            if (l.find(s) != std::string::npos) ++n;
        return n;
    }
};

// A short mono 16-bit WAV of a sine tone, which SDL_mixer reads both as an
// effect and as music.
std::string writeWav(const fs::path& dir, const std::string& name, int samples = 4410) {
    fs::create_directories(dir);
    fs::path p = dir / name;
    std::ofstream f(p, std::ios::binary);
    // Both helpers write the host's byte order. WAV fields are little-endian, so the header comes
    // out right on a little-endian machine.
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    // One channel of two bytes per sample: the default 4410 samples last a tenth of a second and
    // take 8820 bytes.
    const uint32_t rate = 44100, bytes = static_cast<uint32_t>(samples) * 2;
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, and the samples follow.
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    // The format chunk is 16 bytes long: format 1 for plain PCM, one channel, the sample rate, the
    // bytes per second, 2 bytes per frame and 16 bits per sample. A change to the sample type must
    // change the last four of these and the byte count together.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    // The value goes through int16_t first, because converting a negative double straight to an
    // unsigned type is undefined. The amplitude of 8000 stays well inside the 16-bit range.
    for (int i = 0; i < samples; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.06))));
    // The stream closes as the function returns, so the caller gets the path of a complete file.
    return p.string();
}

// Only builds the path. writeWav creates the folder, and the tests that use it remove it at their
// end.
fs::path tempDir(const char* leaf) {
    return fs::temp_directory_path() / ("kelp_audio_" + std::to_string(::getpid()) + "_" + leaf);
}

class AudioEngineTest : public ::testing::Test {
protected:
    // The backend is shared by the whole process, so a test that picked one must not leave it to
    // the next.
    void TearDown() override { AudioEngine::useDefaultBackend(); }
};

TEST_F(AudioEngineTest, RecordingBackendRecordsEveryCallWithItsArguments) {
    auto rec = AudioEngine::useRecordingBackend();
    AudioEngine& a = AudioEngine::getInstance();
    EXPECT_STREQ(a.backendName(), "recording");

    a.playBackgroundMusic("Sound/ogg/CommonBg.mp3", true);
    int id1 = a.playEffect("Sound/ogg/click.ogg", false, 1.0f, 0.0f, 1.0f);
    int id2 = a.playEffect("Sound/ogg/cancer.ogg", true, 0.5f, -0.25f, 0.75f);
    a.stopEffect(id2);
    a.stopBackgroundMusic(true);
    a.preloadEffect("Sound/ogg/coin.ogg");
    a.unloadEffect("Sound/ogg/coin.ogg");

    // A new recording backend numbers its effects from 1, so the ids can be checked exactly.
    EXPECT_EQ(id1, 1);
    EXPECT_EQ(id2, 2);
    std::vector<std::string> expected = {"playBackgroundMusic(Sound/ogg/CommonBg.mp3)",
                                         "playEffect(Sound/ogg/click.ogg)",
                                         "playEffect(Sound/ogg/cancer.ogg)",
                                         "stopEffect()",
                                         "stopBackgroundMusic()",
                                         "preloadEffect(Sound/ogg/coin.ogg)",
                                         "unloadEffect(Sound/ogg/coin.ogg)"};
    // The summary holds the operation and its file, with empty brackets for calls that name no
    // file. Ids, loop flags and levels are in the call records checked below.
    EXPECT_EQ(rec->summary(), expected);
    EXPECT_TRUE(rec->calls[0].loop);
    // Index 2 is the second effect. Its last three arguments were pitch, pan and gain, and the
    // different values would show any mix-up.
    const AudioCall& c = rec->calls[2];
    EXPECT_TRUE(c.loop);
    EXPECT_FLOAT_EQ(c.pitch, 0.5f);
    EXPECT_FLOAT_EQ(c.pan, -0.25f);
    EXPECT_FLOAT_EQ(c.gain, 0.75f);
    EXPECT_EQ(c.id, 2);
    EXPECT_EQ(rec->calls[3].id, 2);
    EXPECT_TRUE(rec->calls[4].releaseData);
    EXPECT_EQ(rec->count("playEffect"), 2u);
    // The preload put the file into this set and the unload took it out again.
    EXPECT_TRUE(rec->loadedEffects.empty());
}

TEST_F(AudioEngineTest, RecordingBackendAnswersMusicStateConsistently) {
    auto rec = AudioEngine::useRecordingBackend();
    AudioEngine& a = AudioEngine::getInstance();
    struct Step {
        const char* op;
        bool playingAfter;
    };
    // The steps build on each other: resume needs the pause before it, and the second play shows
    // that music can start again after a stop that kept its data.
    const Step steps[] = {{"play", true},      {"pause", false}, {"resume", true},
                          {"stopKeep", false}, {"play", true},   {"stopRelease", false}};
    for (const auto& s : steps) {
        std::string op = s.op;
        if (op == "play")
            a.playBackgroundMusic("m.mp3", true);
        else if (op == "pause")
            a.pauseBackgroundMusic();
        else if (op == "resume")
            a.resumeBackgroundMusic();
        else if (op == "stopKeep")
            a.stopBackgroundMusic(false);
        else
            a.stopBackgroundMusic(true);
        EXPECT_EQ(a.isBackgroundMusicPlaying(), s.playingAfter) << "after " << op;
    }
    // The last step stopped with release, which also forgets the file.
    EXPECT_TRUE(rec->musicFile.empty());
}

TEST_F(AudioEngineTest, RecordingBackendFailsListedFilesWithIdZero) {
    auto rec = AudioEngine::useRecordingBackend();
    rec->failingFiles.insert("bad.ogg");
    EXPECT_EQ(AudioEngine::getInstance().playEffect("bad.ogg"), 0);
    EXPECT_EQ(AudioEngine::getInstance().playEffect("good.ogg"), 1);
    // A failed play is recorded as well, with id 0, and uses up no number: the good file after it
    // still gets 1.
    EXPECT_EQ(rec->callsTo("playEffect")[0].id, 0);
}

TEST_F(AudioEngineTest, TheRecordOutlivesAShutdown) {
    auto rec = AudioEngine::useRecordingBackend();
    AudioEngine::getInstance().playBackgroundMusic("bg.mp3", true);
    AudioEngine::getInstance().preloadEffect("a.ogg");
    AudioEngine::end(); // a game's sound manager shutting the audio down
    // The shutdown is a recorded call itself, and it clears the music and the loaded effects while
    // the list of calls remains.
    EXPECT_EQ(rec->calls.back().op, "end");
    EXPECT_FALSE(rec->musicPlaying);
    EXPECT_TRUE(rec->loadedEffects.empty());
    AudioEngine::getInstance().playEffect("b.ogg"); // the next use still records
    EXPECT_EQ(rec->calls.back().file, "b.ogg");
    EXPECT_STREQ(AudioEngine::getInstance().backendName(), "recording");
    // A backend chosen explicitly stays chosen across end(), for the silent one as for the
    // recording one.
    AudioEngine::useDefaultBackend();
    AudioEngine::useSilentBackend();
    EXPECT_STREQ(AudioEngine::getInstance().backendName(), "silent");
    AudioEngine::end();
    EXPECT_STREQ(AudioEngine::getInstance().backendName(), "silent");
}

// Volumes are held between 0 and 1, so 1.7 becomes 1 and -0.2 becomes 0.
TEST_F(AudioEngineTest, VolumesClampAndSurviveABackendSwap) {
    auto rec = AudioEngine::useRecordingBackend();
    AudioEngine::getInstance().setEffectsVolume(1.7f);
    AudioEngine::getInstance().setBackgroundMusicVolume(-0.2f);
    EXPECT_FLOAT_EQ(AudioEngine::getInstance().getEffectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getInstance().getBackgroundMusicVolume(), 0.0f);
    AudioEngine::getInstance().setEffectsVolume(0.4f);
    auto rec2 = AudioEngine::useRecordingBackend();
    EXPECT_FLOAT_EQ(AudioEngine::getInstance().getEffectsVolume(), 0.4f);
    // The engine keeps the volume and passes it to the new backend by itself, which is the one
    // call recorded here.
    ASSERT_EQ(rec2->count("setEffectsVolume"), 1u);
    EXPECT_FLOAT_EQ(rec2->callsTo("setEffectsVolume")[0].volume, 0.4f);
}

TEST_F(AudioEngineTest, SilentBackendGivesIdsForFilesAndZeroForMissingOnesLoggedOnce) {
    fs::path dir = tempDir("silent");
    std::string wav = writeWav(dir, "beep.wav");
    // Installed before the backend is chosen, so that whatever the backend logs is caught from the
    // start.
    LogCapture logs;
    AudioEngine::useSilentBackend();
    AudioEngine& a = AudioEngine::getInstance();
    EXPECT_STREQ(a.backendName(), "silent");
    int i1 = a.playEffect(wav);
    int i2 = a.playEffect(wav, true);
    EXPECT_GE(i1, 1);
    EXPECT_NE(i1, i2);
    EXPECT_EQ(a.playEffect("no/such/file.ogg"), 0);
    EXPECT_EQ(a.playEffect("no/such/file.ogg"), 0);
    // Two failed plays of the same file give one log line, so a sound missing from a busy scene
    // does not flood the log.
    EXPECT_EQ(logs.countContaining("no/such/file.ogg"), 1u);
    // Every other call succeeds silently.
    a.stopEffect(i1);
    // An id that was never handed out is ignored.
    a.stopEffect(12345);
    a.pauseAllEffects();
    a.resumeAllEffects();
    a.stopAllEffects();
    a.preloadEffect(wav);
    a.unloadEffect(wav);
    a.playBackgroundMusic(wav, true);
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    // A track that cannot be found still ends the music that was playing.
    a.playBackgroundMusic("no/such/track.mp3", true);
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    fs::remove_all(dir);
}

TEST_F(AudioEngineTest, SilentIsTheFallbackWhenNoDeviceOpens) {
    const char* old = SDL_getenv("DEEPSHOT_AUDIO");
    // Copied at once, because the pointer from SDL_getenv may not survive the change of the
    // variable on the next line.
    std::string saved = old ? old : "";
    SDL_setenv("DEEPSHOT_AUDIO", "silent", 1);
    LogCapture logs;
    AudioEngine::useDefaultBackend();
    EXPECT_STREQ(AudioEngine::getInstance().backendName(), "silent");
    EXPECT_EQ(logs.countContaining("no audio device"), 1u);
    AudioEngine::getInstance().playEffect("x.ogg");
    // Still one line after another use: the missing device is reported once and not for each
    // sound.
    EXPECT_EQ(logs.countContaining("no audio device"), 1u);
    SDL_setenv("DEEPSHOT_AUDIO", saved.c_str(), 1);
}

TEST_F(AudioEngineTest, SdlMixerPlaysEffectsAndMusicOnTheDummyDriver) {
    // SDL picks its driver when audio is initialised, so the variable has to be set before the
    // default backend is asked for.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_setenv("DEEPSHOT_AUDIO", "", 1);
    fs::path dir = tempDir("mixer");
    // 44100 samples make one second of sound, long enough that the second play may still be
    // running when the effect is unloaded.
    std::string wav = writeWav(dir, "tone.wav", 44100);
    AudioEngine::useDefaultBackend();
    AudioEngine& a = AudioEngine::getInstance();
    if (std::string(a.backendName()) != "sdl_mixer") GTEST_SKIP() << "no audio device even with the dummy driver";

    a.preloadEffect(wav);
    // Looped, so the sound cannot run out before it is paused, resumed and stopped.
    int id = a.playEffect(wav, true, 1.0f, 0.5f, 0.5f);
    EXPECT_GE(id, 1);
    int id2 = a.playEffect(wav);
    EXPECT_GT(id2, id);
    a.pauseEffect(id);
    a.resumeEffect(id);
    a.stopEffect(id);
    a.stopEffect(id); // twice is harmless
    a.setEffectsVolume(0.3f);
    a.unloadEffect(wav); // while id2 may still play: halted first
    EXPECT_EQ(a.playEffect((dir / "missing.ogg").string()), 0);

    a.playBackgroundMusic(wav, true);
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    a.pauseBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.resumeBackgroundMusic();
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    a.stopBackgroundMusic(true);
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.playBackgroundMusic((dir / "missing.mp3").string(), true);
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    AudioEngine::end(); // closes the device; the next use opens it again
    EXPECT_STREQ(AudioEngine::getInstance().backendName(), "sdl_mixer");
    fs::remove_all(dir);
}

TEST_F(AudioEngineTest, MorePlaysThanChannelsStealTheOldestChannel) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_setenv("DEEPSHOT_AUDIO", "", 1);
    fs::path dir = tempDir("channels");
    std::string wav = writeWav(dir, "tick.wav", 441);
    AudioEngine::useDefaultBackend();
    AudioEngine& a = AudioEngine::getInstance();
    // More plays than mixer channels: the oldest sounds give way, every play starts.
    int last = 0;
    for (int i = 0; i < 200; ++i) {
        // The file lasts only 441 / 44100 s = 10 ms. Looping keeps every channel busy, so later
        // plays cannot simply find one that has finished.
        int id = a.playEffect(wav, true);
        // Ids must keep rising: a 0 would be a failed play, and a reused id would let an old
        // handle stop a newer sound.
        EXPECT_GT(id, last);
        last = id;
    }
    a.stopEffect(1); // long since replaced on its channel: must not stop another sound
    a.stopAllEffects();
    AudioEngine::end();
    fs::remove_all(dir);
}

} // namespace
