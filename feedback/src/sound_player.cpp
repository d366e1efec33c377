// Scores to sounds: the pitch step of the previous score in compare mode, a
// chime when the score falls below the threshold in write and test mode; and
// the pass and fail sounds of hands-free records.
#include "feedback/sound_player.h"

#include "core/logging.h"
#include "core/program_paths.h"

#include <algorithm>
#include <cmath>

namespace ivora {

std::optional<int> sound_number(double score) {
    if (std::isnan(score)) return std::nullopt;
    // Clamped before the conversion so that huge and infinite scores stay defined.
    const double step = std::clamp(std::trunc(score * 10.0) + 1.0, 1.0, 10.0);
    return static_cast<int>(step);
}

SoundPlayer::SoundPlayer(std::unique_ptr<WavPlayer> player)
    : _player(player ? std::move(player) : std::make_unique<WavPlayer>()) {
    if (!_player->check_sound_available()) {
        qCWarning(ivoraLog) << "No sound output device found; sound is muted";
        _player->set_mute(true);
        _sound_available = false;
    }
    for (int n = 1; n <= 10; ++n) {
        const std::string name = std::to_string(n);
        _player->add_sound(data_path("media/" + name + ".wav"), name);
    }
    for (const char* name : {"test", "pass", "fail"}) {
        _player->add_sound(data_path("media/" + std::string(name) + ".wav"), name);
    }
}

void SoundPlayer::set_mute(bool mute) {
    if (_sound_available) _player->set_mute(mute);
}

void SoundPlayer::score_updated(double score) {
    if (_work_mode == WorkMode::compare) {
        if (score > _threshold) {
            const std::optional<int> number = sound_number(_score);
            // A stored score that is not a number stays until a score at or below the threshold.
            if (!number) return;
            _player->play(std::to_string(*number));
        }
    } else if (_score > _threshold && _threshold > score) {
        _player->play("test");
    }
    _score = score;
}

void SoundPlayer::record_made(bool passed) {
    _player->play(passed ? "pass" : "fail");
}

}  // namespace ivora
