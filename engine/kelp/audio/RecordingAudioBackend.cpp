// The backend tests install: it records every call with its arguments and
// answers like a device that plays everything it is given (missing files
// included, so game tests need no sound content), except the names listed in
// AudioRecord::failingFiles, whose effects fail to start.
#include "kelp/audio/AudioBackend.h"

namespace kelp {

// Returns copies, so the result stays valid when later calls grow the record.
std::vector<AudioCall> AudioRecord::callsTo(const std::string& op) const {
    std::vector<AudioCall> out;
    for (const auto& c : calls)
        if (c.op == op) out.push_back(c);
    return out;
}

size_t AudioRecord::count(const std::string& op) const {
    size_t n = 0;
    for (const auto& c : calls)
        if (c.op == op) ++n;
    return n;
}

// A call without a file shows empty brackets, as in "stopEffect()" next to "playEffect(hit.wav)".
std::vector<std::string> AudioRecord::summary() const {
    std::vector<std::string> out;
    out.reserve(calls.size());
    for (const auto& c : calls) out.push_back(c.op + "(" + c.file + ")");
    return out;
}

// Only the call list is emptied. The music state, loaded effects and failing names stay, so a test
// can clear between steps while music goes on playing.
void AudioRecord::clear() { calls.clear(); }

namespace {
// Each override logs its call first and then updates the shared record, from which it also answers
// queries. The resolved path is ignored throughout.
class RecordingAudioBackend final : public AudioBackend {
public:
    explicit RecordingAudioBackend(std::shared_ptr<AudioRecord> record) : rec_(std::move(record)) {}
    const char* name() const override { return "recording"; }

    void preloadBackgroundMusic(const std::string& file, const std::string&) override {
        push("preloadBackgroundMusic", file);
    }
    // Succeeds for any name, even one listed in failingFiles, which affects effects only. A new
    // track replaces the old one and lifts a pause.
    bool playBackgroundMusic(const std::string& file, const std::string&, bool loop) override {
        AudioCall& c = push("playBackgroundMusic", file);
        c.loop = loop;
        rec_->musicPlaying = true;
        rec_->musicPaused = false;
        rec_->musicFile = file;
        return true;
    }
    void stopBackgroundMusic(bool releaseData) override {
        push("stopBackgroundMusic", "").releaseData = releaseData;
        rec_->musicPlaying = rec_->musicPaused = false;
        // The name of a stopped track stays readable unless its data was released too.
        if (releaseData) rec_->musicFile.clear();
    }
    void pauseBackgroundMusic() override {
        push("pauseBackgroundMusic", "");
        // Pausing with no track playing is logged but leaves the flag off.
        if (rec_->musicPlaying) rec_->musicPaused = true;
    }
    void resumeBackgroundMusic() override {
        push("resumeBackgroundMusic", "");
        rec_->musicPaused = false;
    }
    void rewindBackgroundMusic() override { push("rewindBackgroundMusic", ""); }
    bool isBackgroundMusicPlaying() const override { return rec_->musicPlaying && !rec_->musicPaused; }
    void setBackgroundMusicVolume(float v) override { push("setBackgroundMusicVolume", "").volume = v; }

    int playEffect(const std::string& file, const std::string&, bool loop, float pitch, float pan,
                   float gain) override {
        AudioCall& c = push("playEffect", file);
        c.loop = loop;
        c.pitch = pitch;
        c.pan = pan;
        c.gain = gain;
        // The list is looked up at every play, so a test can change it between calls. A failed
        // start uses up no id: a good, a failing and another good effect give 1, 0 and 2.
        c.id = rec_->failingFiles.count(file) ? 0 : nextId_++;
        return c.id;
    }
    void stopEffect(int id) override { push("stopEffect", "").id = id; }
    void pauseEffect(int id) override { push("pauseEffect", "").id = id; }
    void resumeEffect(int id) override { push("resumeEffect", "").id = id; }
    void pauseAllEffects() override { push("pauseAllEffects", ""); }
    void resumeAllEffects() override { push("resumeAllEffects", ""); }
    void stopAllEffects() override { push("stopAllEffects", ""); }
    void preloadEffect(const std::string& file, const std::string&) override {
        push("preloadEffect", file);
        rec_->loadedEffects.insert(file);
    }
    void unloadEffect(const std::string& file, const std::string&) override {
        push("unloadEffect", file);
        rec_->loadedEffects.erase(file);
    }
    void setEffectsVolume(float v) override { push("setEffectsVolume", "").volume = v; }
    bool survivesEnd() const override { return true; }
    // Adds an "end" entry and resets the playback state, but keeps earlier calls and the id
    // counter, so ids stay unique across a shutdown.
    void onEnd() override {
        push("end", "");
        rec_->musicPlaying = rec_->musicPaused = false;
        rec_->musicFile.clear();
        rec_->loadedEffects.clear();
    }

private:
    // The returned reference points into the calls vector and the next push may invalidate it, so
    // callers fill in the extra fields at once.
    AudioCall& push(const char* op, const std::string& file) {
        AudioCall c;
        c.op = op;
        c.file = file;
        rec_->calls.push_back(std::move(c));
        return rec_->calls.back();
    }
    std::shared_ptr<AudioRecord> rec_;
    int nextId_ = 1;
};
} // namespace

std::unique_ptr<AudioBackend> makeRecordingBackend(std::shared_ptr<AudioRecord> record) {
    // The methods use the record without a null check, so a missing one is replaced by a private
    // record here.
    if (!record) record = std::make_shared<AudioRecord>();
    return std::make_unique<RecordingAudioBackend>(std::move(record));
}

} // namespace kelp
