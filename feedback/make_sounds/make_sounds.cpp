// Writes the program's own feedback sounds: ten short tones rising a whole
// tone per score step (media/1.wav … media/10.wav), a two-note chime
// (media/test.wav) and a very short silence (feedback/void.wav).
// Usage: ivora_make_sounds <staging folder>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int sample_rate = 22050;
const double pi = std::acos(-1.0);

// A tone with soft edges, so that it starts and ends without a click.
std::vector<double> tone(double frequency, double seconds) {
    const int count = static_cast<int>(seconds * sample_rate);
    const int edge = sample_rate / 100;
    std::vector<double> samples(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const double t = static_cast<double>(k) / sample_rate;
        const int from_end = std::min(k, count - 1 - k);
        const double envelope = from_end < edge ? 0.5 - 0.5 * std::cos(pi * from_end / edge) : 1.0;
        samples[k] = 0.45 * envelope * (std::sin(2 * pi * frequency * t) + 0.15 * std::sin(4 * pi * frequency * t));
    }
    return samples;
}

// A struck note: fast attack, exponential decay, a bell-like upper partial.
std::vector<double> bell(double frequency, double seconds) {
    const int count = static_cast<int>(seconds * sample_rate);
    const int attack = sample_rate / 500;
    std::vector<double> samples(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const double t = static_cast<double>(k) / sample_rate;
        const double envelope = (k < attack ? static_cast<double>(k) / attack : 1.0) * std::exp(-t * 14.0) *
                                (1.0 - static_cast<double>(k) / count);
        samples[k] =
            0.5 * envelope * (std::sin(2 * pi * frequency * t) + 0.3 * std::sin(2 * pi * 2.76 * frequency * t));
    }
    return samples;
}

bool write_wav(const std::filesystem::path& path, const std::vector<double>& samples) {
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.string().c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "ivora_make_sounds: cannot write %s: %s\n", path.string().c_str(), sf_strerror(nullptr));
        return false;
    }
    const auto written = sf_write_double(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return written == static_cast<sf_count_t>(samples.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ivora_make_sounds <staging folder>\n");
        return 2;
    }
    const std::filesystem::path stage = argv[1];
    std::filesystem::create_directories(stage / "media");
    std::filesystem::create_directories(stage / "feedback");

    bool ok = true;
    for (int step = 1; step <= 10; ++step) {
        const double frequency = 440.0 * std::pow(2.0, (step - 1) * 2.0 / 12.0);
        ok = write_wav(stage / "media" / (std::to_string(step) + ".wav"), tone(frequency, 0.15)) && ok;
    }
    std::vector<double> chime = bell(1046.5, 0.14);
    const std::vector<double> second = bell(1568.0, 0.22);
    chime.insert(chime.end(), second.begin(), second.end());
    ok = write_wav(stage / "media" / "test.wav", chime) && ok;
    ok = write_wav(stage / "feedback" / "void.wav", std::vector<double>(sample_rate / 100, 0.0)) && ok;
    return ok ? 0 : 1;
}
