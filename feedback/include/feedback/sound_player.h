// Sound feedback: SoundPlayer turns scores and records into sounds; WavPlayer
// loads named WAV files once and plays them through one in-process audio
// output, the same on every system.
#pragma once

#include "core/shell_types.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSoundEffect;

namespace ivora {

// One loaded sound: the header fields and frames of a WAV file.
struct WavFile {
    // Reads the file; OsError when it cannot be opened or read, ValueError
    // when it is not a WAV file.
    explicit WavFile(std::string file_name);

    std::string file_name;
    int width = 0;  // bytes per sample
    int channels = 0;
    int rate = 0;  // frames per second
    long long frames = 0;
    std::vector<char> data;  // every frame, raw
    double duration = 0.0;   // seconds
};

class WavPlayer {
public:
    // Looks for the system's audio output device once.
    WavPlayer();
    // Stops the sound still playing at once.
    virtual ~WavPlayer();
    WavPlayer(const WavPlayer&) = delete;
    WavPlayer& operator=(const WavPlayer&) = delete;

    void set_mute(bool state = true) { _mute = state; }
    bool is_mute() const { return _mute; }

    // False when the system has no audio output device.
    virtual bool check_sound_available();
    // Reads the file and prepares its playback; replaces any sound of that
    // name. Errors of WavFile pass on.
    void add_sound(const std::string& file_path, const std::string& name);
    // Nothing when muted. KeyError for an unknown name. A sound still playing
    // is cut off: the newest sound is the one heard.
    void play(const std::string& name);
    // Silences the sound playing, if any.
    void stop();

    const std::map<std::string, WavFile>& sounds() const { return _sounds; }

protected:
    // Starts the playback of a loaded sound in place of the one playing.
    virtual void _play_file(const WavFile& sound);

private:
    std::map<std::string, WavFile> _sounds;
    bool _output_available;
    // One prepared output per file, so that playing never reads a file; none
    // without an output device.
    std::map<std::string, std::unique_ptr<QSoundEffect>> _effects;
    QSoundEffect* _playing = nullptr;
    bool _mute = false;
};

class SoundPlayer {
public:
    // Without a player a WavPlayer is made. Sound found unavailable mutes the
    // player for good, with one line in the log. Then "media/1.wav" …
    // "media/10.wav", "media/test.wav", "media/pass.wav" and "media/fail.wav"
    // are loaded; a missing file raises.
    explicit SoundPlayer(std::unique_ptr<WavPlayer> player = nullptr);

    // Ignored once sound was found unavailable (the player stays muted).
    void set_mute(bool mute = true);
    // Compare mode: a score above the threshold plays the sound of the
    // previous score ("1" … "10"). Write and test mode: "test" when the score
    // falls from above the threshold to below it. The score is then stored.
    void score_updated(double score);
    void set_threshold(double threshold) { _threshold = threshold; }
    void set_work_mode(WorkMode mode) { _work_mode = mode; }
    // Hands-free probing recorded a pin: a chime when it passed, a distinct
    // low sound when it failed.
    void record_made(bool passed);

    bool sound_available() const { return _sound_available; }
    WavPlayer& player() { return *_player; }

private:
    std::unique_ptr<WavPlayer> _player;
    bool _sound_available = true;
    double _score = 0.0;
    WorkMode _work_mode = WorkMode::compare;
    double _threshold = 0.0;
};

// "1" … "10" from the integer part of score × 10 plus 1, clamped; nothing
// for a score that is not a number.
std::optional<int> sound_number(double score);

}  // namespace ivora
