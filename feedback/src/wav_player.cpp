// WAV files read through libsndfile, checked, and played in-process through
// Qt Multimedia's sound effects, which keep the decoded samples in memory.
#include "feedback/sound_player.h"

#include "core/errors.h"

#include <QAudioDeviceInfo>
#include <QSoundEffect>
#include <QString>
#include <QUrl>

#include <sndfile.h>

namespace ivora {

namespace {

int bytes_per_sample(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW:
            return 1;
        case SF_FORMAT_PCM_16:
            return 2;
        case SF_FORMAT_PCM_24:
            return 3;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
            return 4;
        case SF_FORMAT_DOUBLE:
            return 8;
        default:
            return 0;
    }
}

// Closes the libsndfile handle on every path out.
struct SoundFile {
    SNDFILE* handle;
    ~SoundFile() { sf_close(handle); }
};

}  // namespace

WavFile::WavFile(std::string file_name_) : file_name(std::move(file_name_)) {
    SF_INFO info{};
    SNDFILE* handle = sf_open(file_name.c_str(), SFM_READ, &info);
    if (!handle) throw OsError("Cannot read the sound \"" + file_name + "\": " + sf_strerror(nullptr));
    const SoundFile file{handle};
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV)
        throw ValueError("\"" + file_name + "\" is not a WAV file");
    width = bytes_per_sample(info.format);
    if (width == 0) throw ValueError("\"" + file_name + "\" has a sample format without a fixed width");
    channels = info.channels;
    rate = info.samplerate;
    frames = info.frames;
    data.resize(static_cast<std::size_t>(frames * channels * width));
    const sf_count_t read = sf_read_raw(handle, data.data(), static_cast<sf_count_t>(data.size()));
    if (read != static_cast<sf_count_t>(data.size()))
        throw OsError("Cannot read the frames of \"" + file_name + "\": " + sf_strerror(handle));
    duration = rate > 0 ? static_cast<double>(frames) / rate : 0.0;
}

WavPlayer::WavPlayer() : _output_available(!QAudioDeviceInfo::defaultOutputDevice().isNull()) {}

WavPlayer::~WavPlayer() {
    stop();
}

bool WavPlayer::check_sound_available() {
    return _output_available;
}

void WavPlayer::add_sound(const std::string& file_path, const std::string& name) {
    WavFile sound(file_path);
    // Without a device the audio system would only complain for every output.
    if (_output_available && !_effects.count(sound.file_name)) {
        auto effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl::fromLocalFile(QString::fromStdString(sound.file_name)));
        _effects.emplace(sound.file_name, std::move(effect));
    }
    _sounds.insert_or_assign(name, std::move(sound));
}

void WavPlayer::play(const std::string& name) {
    if (_mute) return;
    const auto found = _sounds.find(name);
    if (found == _sounds.end()) throw KeyError("No sound named \"" + name + "\"");
    _play_file(found->second);
}

void WavPlayer::stop() {
    if (_playing) _playing->stop();
    _playing = nullptr;
}

void WavPlayer::_play_file(const WavFile& sound) {
    stop();
    const auto effect = _effects.find(sound.file_name);
    if (effect == _effects.end()) return;
    _playing = effect->second.get();
    _playing->play();
}

}  // namespace ivora
