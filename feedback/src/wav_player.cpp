// WAV files read through libsndfile and played by the operating system's
// means: the external player "aplay" on Linux, the system sound call on Windows.
#include "feedback/sound_player.h"

#include "core/errors.h"
#include "core/program_paths.h"

#include <QString>
#include <QStringList>

#include <sndfile.h>

#include <algorithm>

#ifdef Q_OS_WIN
#include <mmsystem.h>
#include <windows.h>
#endif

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

WavPlayer::WavPlayer(bool wait) : _wait(wait) {}

WavPlayer::~WavPlayer() {
    // Sounds last a fraction of a second; a player stuck on a busy sound
    // device must not hold up the end of the program.
    for (const std::unique_ptr<QProcess>& process : _running) {
        if (!process->waitForFinished(1000)) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
}

std::string WavPlayer::void_sound_path() {
    return data_path("feedback/void.wav");
}

bool WavPlayer::check_sound_available() {
    add_sound(void_sound_path(), test_sound_name);
    try {
        play(test_sound_name);
    } catch (const RuntimeError&) {
        return false;
    }
    return true;
}

void WavPlayer::add_sound(const std::string& file_path, const std::string& name) {
    WavFile sound(file_path);
    _sounds.insert_or_assign(name, std::move(sound));
}

void WavPlayer::play(const std::string& name) {
    if (_mute) return;
    const auto found = _sounds.find(name);
    if (found == _sounds.end()) throw KeyError("No sound named \"" + name + "\"");
    _play_file(found->second);
}

void WavPlayer::stop() {
    for (const std::unique_ptr<QProcess>& process : _running) process->waitForFinished(-1);
    _running.clear();
}

#if defined(Q_OS_WIN)

void WavPlayer::_play_file(const WavFile& sound) {
    // The system finds the file by its name; SND_NOSTOP refuses a sound while
    // another one of this process is still playing.
    const std::wstring path = QString::fromStdString(sound.file_name).toStdWString();
    const DWORD flags = SND_NOSTOP | (_wait ? 0 : SND_ASYNC);
    if (!PlaySoundW(path.c_str(), nullptr, flags))
        throw RuntimeError("The system did not play \"" + sound.file_name + "\"");
}

#elif defined(Q_OS_LINUX)

void WavPlayer::_play_file(const WavFile& sound) {
    // Players that have ended are let go; their exit status is never read.
    _running.erase(std::remove_if(_running.begin(), _running.end(),
                                  [](const std::unique_ptr<QProcess>& process) {
                                      return process->state() == QProcess::NotRunning;
                                  }),
                   _running.end());
    auto process = std::make_unique<QProcess>();
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The path is the only argument and no shell is involved.
    process->start(QStringLiteral("aplay"), {QString::fromStdString(sound.file_name)});
    // A missing player means no sound on this system rather than a failed start-up.
    if (!process->waitForStarted(-1)) throw RuntimeError("Cannot start aplay: " + process->errorString().toStdString());
    if (_wait) {
        process->waitForFinished(-1);
    } else {
        _running.push_back(std::move(process));
    }
}

#else

// Only Windows and Linux have a playback path; elsewhere sound reports itself
// unavailable, and the player mutes itself at start.
void WavPlayer::_play_file(const WavFile& sound) {
    throw RuntimeError("No sound output on this system for \"" + sound.file_name + "\"");
}

#endif

}  // namespace ivora
