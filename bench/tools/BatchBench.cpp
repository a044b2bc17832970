// The batch tool on many files: 64 one-minute stereo files (the demo's drum loop, each file
// starting at a different point of it, 16-bit WAV at 48 kHz) processed by the built
// edgeform executable with --jobs set to every core, against the same files one after
// another (--jobs 1) in the same run. The files are synthesised into a scratch folder at
// start-up and removed at exit. Reported: both wall-clock times, the speed-up and the
// seconds of audio per second on all cores. The iteration time is the all-cores run.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tools/edgeform/DrumLoop.h"
#include "tools/edgeform/ScratchFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFileCount = 64;
constexpr int kFileSeconds = 60;
constexpr int kSampleRate = 48000;

/// The synthesised input files, made once for all benchmarks of the run.
class Corpus {
public:
    Corpus()
    {
        const edgeform_tool::DrumLoop loop = edgeform_tool::synthesiseDrumLoop(kSampleRate);
        const std::size_t loopFrames = loop.left.size();
        const std::size_t frames = static_cast<std::size_t>(kFileSeconds) * kSampleRate;
        std::vector<float> interleaved(frames * 2);
        for (int f = 0; f < kFileCount; ++f) {
            const std::size_t offset = static_cast<std::size_t>(f) * loopFrames / kFileCount;
            for (std::size_t i = 0; i < frames; ++i) {
                interleaved[2 * i] = loop.left[(offset + i) % loopFrames];
                interleaved[2 * i + 1] = loop.right[(offset + i) % loopFrames];
            }
            const std::string path = folder.path() + "/take-" + std::to_string(f) + ".wav";
            SF_INFO info{};
            info.samplerate = kSampleRate;
            info.channels = 2;
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
            if (file == nullptr)
                return;
            const sf_count_t written = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
            sf_close(file);
            if (written != static_cast<sf_count_t>(frames))
                return;
            inputs.push_back(path);
        }
    }

    bool complete() const { return inputs.size() == static_cast<std::size_t>(kFileCount); }

    /// Runs the tool on every file with `jobs` workers into a fresh output folder, which
    /// is removed afterwards; answers the wall-clock seconds, or -1 when the tool failed.
    double process(int jobs) const
    {
        const std::string out = folder.path() + "/out-" + std::to_string(jobs);
        std::vector<std::string> words = {EDGEFORM_TOOL,     "process", "--quiet", "--jobs",     std::to_string(jobs),
                                          "--out-dir",       out,       "--set",   "Ratio=+0.6", "--set",
                                          "Threshold=-30 dB"};
        words.insert(words.end(), inputs.begin(), inputs.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        // The reports go to a file in the scratch folder.
        const std::string log = folder.path() + "/tool-output";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);

        const auto started = std::chrono::steady_clock::now();
        pid_t child = 0;
        int status = -1;
        const bool ran = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                         waitpid(child, &status, 0) == child;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        posix_spawn_file_actions_destroy(&actions);
        std::error_code ignored;
        fs::remove_all(out, ignored);
        return ran && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
    }

private:
    edgeform_tool::ScratchFolder folder;
    std::vector<std::string> inputs;
};

const Corpus& corpus()
{
    static const Corpus files;
    return files;
}

void BM_SixtyFourMinuteFilesAllCoresAgainstOneAfterAnother(benchmark::State& state)
{
    const Corpus& files = corpus();
    if (!files.complete()) {
        state.SkipWithError("cannot write the input files");
        return;
    }
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    double sequential = 0.0;
    double parallel = 0.0;
    for (auto _ : state) {
        sequential = files.process(1);
        parallel = files.process(cores);
        if (sequential < 0.0 || parallel < 0.0) {
            state.SkipWithError("the batch tool failed");
            return;
        }
        state.SetIterationTime(parallel);
    }
    state.counters["jobs"] = cores;
    state.counters["one_after_another_s"] = sequential;
    state.counters["all_cores_s"] = parallel;
    state.counters["speed_up"] = sequential / parallel;
    state.counters["audio_x_real_time"] = kFileCount * kFileSeconds / parallel;
}
BENCHMARK(BM_SixtyFourMinuteFilesAllCoresAgainstOneAfterAnother)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
