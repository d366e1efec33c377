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

// Records the base names of the files it would play.
class RecordingPlayer : public WavPlayer {
public:
    explicit RecordingPlayer(std::vector<std::string>& played, bool refuse = false)
        : WavPlayer(false), _played(played), _refuse(refuse) {}

protected:
    void _play_file(const WavFile& sound) override {
        if (_refuse) throw RuntimeError("refused");
        _played.push_back(QFileInfo(QString::fromStdString(sound.file_name)).completeBaseName().toStdString());
    }

private:
    std::vector<std::string>& _played;
    bool _refuse;
};

struct Fixture {
    std::vector<std::string> played;
    SoundPlayer player{std::make_unique<RecordingPlayer>(played)};

    Fixture(WorkMode mode, double threshold) {
        played.clear();  // the availability check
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

TEST(SoundPlayer, UnavailableSoundMutesForGood) {
    std::vector<std::string> played;
    SoundPlayer player(std::make_unique<RecordingPlayer>(played, true));
    EXPECT_FALSE(player.sound_available());
    EXPECT_TRUE(player.player().is_mute());
    player.set_mute(false);
    EXPECT_TRUE(player.player().is_mute());
    EXPECT_EQ(player.player().sounds().size(), 12u);  // still loaded: the check sound and eleven
}

TEST(SoundPlayer, RefusedSoundsAreIgnoredWhilePlaying) {
    // Available at the check, refused afterwards.
    class Flaky : public WavPlayer {
    public:
        Flaky() : WavPlayer(false) {}

    protected:
        void _play_file(const WavFile& sound) override {
            if (sound.file_name != void_sound_path()) throw RuntimeError("busy");
        }
    };
    SoundPlayer player(std::make_unique<Flaky>());
    EXPECT_TRUE(player.sound_available());
    player.score_updated(0.9);
    player.score_updated(0.9);
}

TEST(WavPlayer, PlaysOnlyLoadedSoundsAndNothingWhenMuted) {
    std::vector<std::string> played;
    RecordingPlayer player(played);
    EXPECT_THROW(player.play("7"), KeyError);
    player.add_sound(data_path("media/7.wav"), "7");
    player.add_sound(data_path("media/3.wav"), "7");  // replaces
    player.play("7");
    player.set_mute();
    EXPECT_TRUE(player.check_sound_available());
    player.play("7");
    EXPECT_EQ(played, Sounds{"3"});
    EXPECT_THROW(player.add_sound(data_path("media/missing.wav"), "x"), OsError);
}

TEST(WavPlayer, SystemPlaybackOfTheSilenceIsAvailable) {
    // The external player's exit status is not read, so this holds without a sound device.
    WavPlayer player(true);
    EXPECT_TRUE(player.check_sound_available());
    WavPlayer background(false);
    EXPECT_TRUE(background.check_sound_available());
    background.stop();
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
    const WavFile chime(data_path("media/test.wav"));
    EXPECT_LT(chime.duration, 0.5);
    const WavFile silence(WavPlayer::void_sound_path());
    EXPECT_LT(silence.duration, 0.05);
    for (char byte : silence.data) EXPECT_EQ(byte, 0);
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
