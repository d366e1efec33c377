// Sound feedback: which sound each score makes in each mode, muting and
// unavailable sound, with a player that records instead of playing; and the
// generated WAV files read through the real reader.
#include "core/errors.h"
#include "core/program_paths.h"
#include "feedback/sound_player.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using namespace ivora;

namespace {

const double not_a_number = std::numeric_limits<double>::quiet_NaN();

// Records the base names of the files it would play, on a system with or
// without a sound device.
class RecordingPlayer : public WavPlayer {
public:
    explicit RecordingPlayer(std::vector<std::string>& played, bool has_device = true)
        : _played(played), _has_device(has_device) {}

    bool check_sound_available() override { return _has_device; }

protected:
    void _play_file(const WavFile& sound) override {
        _played.push_back(QFileInfo(QString::fromStdString(sound.file_name)).completeBaseName().toStdString());
    }

private:
    std::vector<std::string>& _played;
    bool _has_device;
};

struct Fixture {
    std::vector<std::string> played;
    SoundPlayer player{std::make_unique<RecordingPlayer>(played)};

    Fixture(WorkMode mode, double threshold) {
        player.set_work_mode(mode);
        player.set_threshold(threshold);
    }
    std::vector<std::string> feed(std::initializer_list<double> scores) {
        played.clear();
        for (double score : scores) player.score_updated(score);
        return played;
    }
};

using Sounds = std::vector<std::string>;

// Frequency of a mono 16-bit tone from its rising zero crossings.
double pitch(const WavFile& sound) {
    std::vector<int16_t> samples(sound.data.size() / 2);
    std::memcpy(samples.data(), sound.data.data(), samples.size() * 2);
    int crossings = 0;
    for (std::size_t k = 1; k < samples.size(); ++k) crossings += samples[k - 1] < 0 && samples[k] >= 0;
    return crossings / sound.duration;
}

}  // namespace

TEST(SoundNumber, StepsOfATenthClampedToOneAndTen) {
    const std::pair<double, int> cases[] = {{0.0, 1},  {0.0999, 1}, {0.1, 2},  {0.75, 8},  {0.9, 10},
                                            {1.0, 10}, {5.0, 10},   {-0.3, 1}, {1e300, 10}};
    for (const auto& [score, number] : cases) EXPECT_EQ(sound_number(score), number) << score;
    EXPECT_EQ(sound_number(not_a_number), std::nullopt);
}

TEST(SoundPlayer, CompareModePlaysTheStepOfThePreviousScore) {
    Fixture f(WorkMode::compare, 0.5);
    EXPECT_EQ(f.feed({0.7, 0.8}), (Sounds{"1", "8"}));
    EXPECT_EQ(f.feed({0.5, 0.6}), (Sounds{"6"}));  // equal to the threshold: silent, but stored
    EXPECT_EQ(f.feed({0.2, 0.9}), (Sounds{"3"}));
}

TEST(SoundPlayer, CompareModeNotANumberBlocksUntilAScoreAtOrBelowTheThreshold) {
    Fixture f(WorkMode::compare, 0.5);
    EXPECT_EQ(f.feed({not_a_number, 0.9, 0.7}), Sounds{});
    EXPECT_EQ(f.feed({0.5, 0.9}), (Sounds{"6"}));
}

TEST(SoundPlayer, WriteAndTestModesChimeWhenTheScoreFallsBelowTheThreshold) {
    for (WorkMode mode : {WorkMode::test, WorkMode::write}) {
        Fixture f(mode, 0.5);
        EXPECT_EQ(f.feed({0.7, 0.3}), Sounds{"test"});
        EXPECT_EQ(f.feed({0.5, 0.3}), Sounds{});
        EXPECT_EQ(f.feed({0.3, 0.7}), Sounds{});
        EXPECT_EQ(f.feed({0.7, 0.5}), Sounds{});
        EXPECT_EQ(f.feed({0.7, not_a_number, 0.3}), Sounds{});
    }
}

TEST(SoundPlayer, MutedUpdatesStillMoveTheStoredScore) {
    Fixture f(WorkMode::compare, 0.5);
    f.player.set_mute();
    EXPECT_EQ(f.feed({0.7, 0.9}), Sounds{});
    f.player.set_mute(false);
    EXPECT_EQ(f.feed({0.8}), Sounds{"10"});
}

TEST(SoundPlayer, RecordsSoundPassOrFailInEveryMode) {
    for (WorkMode mode : {WorkMode::compare, WorkMode::test, WorkMode::write}) {
        Fixture f(mode, 0.5);
        f.played.clear();
        f.player.record_made(true);
        f.player.record_made(false);
        EXPECT_EQ(f.played, (Sounds{"pass", "fail"}));
    }
}

TEST(SoundPlayer, NoSoundDeviceMutesForGood) {
    std::vector<std::string> played;
    SoundPlayer player(std::make_unique<RecordingPlayer>(played, false));
    EXPECT_FALSE(player.sound_available());
    EXPECT_TRUE(player.player().is_mute());
    player.set_mute(false);
    EXPECT_TRUE(player.player().is_mute());
    player.record_made(false);
    EXPECT_EQ(played, Sounds{});
    EXPECT_EQ(player.player().sounds().size(), 13u);  // still loaded
}

TEST(WavPlayer, PlaysOnlyLoadedSoundsAndNothingWhenMuted) {
    std::vector<std::string> played;
    RecordingPlayer player(played);
    EXPECT_THROW(player.play("7"), KeyError);
    player.add_sound(data_path("media/7.wav"), "7");
    player.add_sound(data_path("media/3.wav"), "7");  // replaces
    player.play("7");
    player.set_mute();
    player.play("7");
    EXPECT_EQ(played, Sounds{"3"});
    EXPECT_THROW(player.add_sound(data_path("media/missing.wav"), "x"), OsError);
}

TEST(WavPlayer, InProcessOutputCutsSoundsOffWithOrWithoutADevice) {
    // The outputs are prepared at loading; a device that is missing or busy
    // makes playing silent, never an error.
    auto player = std::make_unique<WavPlayer>();
    for (const char* name : {"pass", "fail"}) player->add_sound(data_path(std::string("media/") + name + ".wav"), name);
    player->play("fail");
    player->play("pass");
    player->play("pass");
    player->stop();
    player->play("fail");
    player.reset();  // while still playing
}

TEST(WavFile, GeneratedSoundsRiseInPitchStepByStep) {
    double previous = 0.0;
    for (int step = 1; step <= 10; ++step) {
        const WavFile sound(data_path("media/" + std::to_string(step) + ".wav"));
        ASSERT_EQ(sound.width, 2);
        ASSERT_EQ(sound.channels, 1);
        EXPECT_EQ(sound.data.size(), static_cast<std::size_t>(sound.frames * 2));
        EXPECT_DOUBLE_EQ(sound.duration, static_cast<double>(sound.frames) / sound.rate);
        EXPECT_GT(pitch(sound), previous * 1.08) << step;  // a whole tone is 12 %
        previous = pitch(sound);
    }
    for (const char* name : {"test", "pass", "fail"}) {
        const WavFile chime(data_path(std::string("media/") + name + ".wav"));
        EXPECT_LT(chime.duration, 0.5) << name;
    }
}

TEST(WavFile, PassChimeRingsHighAndFailSoundBuzzesLow) {
    // Heard from the corner of an ear: the two must never be confused.
    const WavFile pass(data_path("media/pass.wav"));
    const WavFile fail(data_path("media/fail.wav"));
    EXPECT_GT(pitch(pass), 1000.0);
    EXPECT_LT(pitch(fail), 400.0);
    EXPECT_GT(pitch(pass), 4 * pitch(fail));
}

TEST(WavFile, OtherFilesAreRefused) {
    QTemporaryDir folder;
    const std::string text = folder.filePath("text.wav").toStdString();
    QFile file(QString::fromStdString(text));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF, but not really");
    file.close();
    EXPECT_THROW(WavFile{text}, OsError);

    // Readable sound, but not WAV.
    const std::string aiff = folder.filePath("tone.aiff").toStdString();
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* handle = sf_open(aiff.c_str(), SFM_WRITE, &info);
    ASSERT_NE(handle, nullptr);
    const short samples[4] = {0, 100, 0, -100};
    sf_write_short(handle, samples, 4);
    sf_close(handle);
    EXPECT_THROW(WavFile{aiff}, ValueError);
}
