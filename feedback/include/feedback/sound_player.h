// Sound feedback: SoundPlayer turns scores into sounds by work mode and
// threshold; WavPlayer loads named WAV files and plays them by the means of
// the operating system ("aplay" on Linux, the system sound call on Windows).
#pragma once

#include "core/shell_types.h"

#include <QProcess>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    // `wait`: play synchronously, returning when the sound has ended.
    explicit WavPlayer(bool wait = true);
    virtual ~WavPlayer();
    WavPlayer(const WavPlayer&) = delete;
    WavPlayer& operator=(const WavPlayer&) = delete;

    void set_mute(bool state = true) { _mute = state; }
    bool is_mute() const { return _mute; }

    // Loads and plays the short silence "feedback/void.wav"; false when the
    // system refuses to play it. A muted player answers true without playing.
    bool check_sound_available();
    // Replaces any sound of that name; errors of WavFile pass on.
    void add_sound(const std::string& file_path, const std::string& name);
    // Nothing when muted. KeyError for an unknown name; RuntimeError when the
    // system cannot play it.
    void play(const std::string& name);
    // Waits until every sound started without waiting has ended.
    void stop();

    const std::map<std::string, WavFile>& sounds() const { return _sounds; }

    static std::string void_sound_path();
    static constexpr const char* test_sound_name = "ivsound_test_sound_for_driver_checking";

protected:
    // Starts the platform's playback of one sound; RuntimeError when refused.
    virtual void _play_file(const WavFile& sound);

private:
    std::map<std::string, WavFile> _sounds;
    bool _wait;
    bool _mute = false;
    // Linux: players started without waiting, kept until they end.
    std::vector<std::unique_ptr<QProcess>> _running;
};

class SoundPlayer {
public:
    // Without a player a WavPlayer that does not wait is made. Sound found
    // unavailable mutes the player for good. Then "media/1.wav" … "media/10.wav"
    // and "media/test.wav" are loaded; a missing file raises.
    explicit SoundPlayer(std::unique_ptr<WavPlayer> player = nullptr);

    // Ignored once sound was found unavailable (the player stays muted).
    void set_mute(bool mute = true);
    // Compare mode: a score above the threshold plays the sound of the
    // previous score ("1" … "10"). Write and test mode: "test" when the score
    // falls from above the threshold to below it. The score is then stored.
    void score_updated(double score);
    void set_threshold(double threshold) { _threshold = threshold; }
    void set_work_mode(WorkMode mode) { _work_mode = mode; }

    bool sound_available() const { return _sound_available; }
    WavPlayer& player() { return *_player; }

private:
    void _play(const std::string& name);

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
