// Writes the program's own feedback sounds: ten short tones rising a whole
// tone per score step (media/1.wav … media/10.wav), a two-note chime
// (media/test.wav), and the sounds of a hands-free record: a quick rising
// three-note chime for a pass (media/pass.wav) and a low falling buzz for a
// fail (media/fail.wav), which no other sound resembles.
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

// Rises and falls over 10 ms at both ends, so that a sound starts and ends
// without a click.
double soft_edges(int k, int count) {
    const int edge = sample_rate / 100;
    const int from_end = std::min(k, count - 1 - k);
    return from_end < edge ? 0.5 - 0.5 * std::cos(pi * from_end / edge) : 1.0;
}

std::vector<double> tone(double frequency, double seconds) {
    const int count = static_cast<int>(seconds * sample_rate);
    std::vector<double> samples(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const double t = static_cast<double>(k) / sample_rate;
        samples[k] =
            0.45 * soft_edges(k, count) * (std::sin(2 * pi * frequency * t) + 0.15 * std::sin(4 * pi * frequency * t));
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

// A harsh tone of odd harmonics (near a square wave) with soft edges.
std::vector<double> buzz(double frequency, double seconds) {
    const int count = static_cast<int>(seconds * sample_rate);
    std::vector<double> samples(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const double t = static_cast<double>(k) / sample_rate;
        double square = 0.0;
        for (int harmonic = 1; harmonic <= 9; harmonic += 2) {
            square += std::sin(2 * pi * harmonic * frequency * t) / harmonic;
        }
        samples[k] = 0.35 * soft_edges(k, count) * square;
    }
    return samples;
}

std::vector<double> joined(std::initializer_list<std::vector<double>> parts) {
    std::vector<double> samples;
    for (const std::vector<double>& part : parts) samples.insert(samples.end(), part.begin(), part.end());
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

    bool ok = true;
    for (int step = 1; step <= 10; ++step) {
        const double frequency = 440.0 * std::pow(2.0, (step - 1) * 2.0 / 12.0);
        ok = write_wav(stage / "media" / (std::to_string(step) + ".wav"), tone(frequency, 0.15)) && ok;
    }
    ok = write_wav(stage / "media" / "test.wav", joined({bell(1046.5, 0.14), bell(1568.0, 0.22)})) && ok;
    ok =
        write_wav(stage / "media" / "pass.wav", joined({bell(1318.5, 0.07), bell(1661.2, 0.07), bell(1975.5, 0.16)})) &&
        ok;
    ok = write_wav(stage / "media" / "fail.wav", joined({buzz(233.1, 0.16), buzz(174.6, 0.24)})) && ok;
    return ok ? 0 : 1;
}
