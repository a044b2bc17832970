// What each instance of the built Edgeform.so costs a host that creates many: 64 instances
// created and opened (effOpen) one after another in one process, as a project with many
// inserts loads. Counters: the time of each instance's creation and opening, and the
// growth of the process's resident memory with each, for the first instance (which pays
// for what all instances share) and as the mean over the 63 after it; the slowest of
// those too. One iteration: the first instance is only first once in a process.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "integration/LoadedModule.h"

namespace {

constexpr int kInstances = 64;

intptr_t hostCallback(AEffect* /*effect*/, int32_t opcode, int32_t /*index*/, intptr_t /*value*/, void* /*ptr*/,
                      float /*opt*/)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

/// The process's resident memory in bytes (/proc/self/statm), 0 when it cannot be read.
int64_t residentBytes()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr) {
        return 0;
    }
    long total = 0;
    long resident = 0;
    const int read = std::fscanf(file, "%ld %ld", &total, &resident);
    std::fclose(file);
    return read == 2 ? int64_t{resident} * sysconf(_SC_PAGESIZE) : 0;
}

void BM_SixtyFourInstancesCreatedAndOpened(benchmark::State& state)
{
    // The module reads and may create its per-user folders: scratch ones, never the user's.
    char folder[] = "/tmp/edgeform-instance-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    setenv("XDG_DATA_HOME", folder, 1);
    setenv("XDG_CONFIG_HOME", folder, 1);
    testing_host::LoadedModule module(EDGEFORM_MODULE_PATH);

    using Clock = std::chrono::steady_clock;
    std::vector<double> milliseconds;
    std::vector<int64_t> resident;
    for (auto _ : state) {
        std::vector<AEffect*> effects;
        milliseconds.clear();
        resident.assign(1, residentBytes());
        for (int i = 0; i < kInstances; ++i) {
            const Clock::time_point start = Clock::now();
            AEffect* effect = module.create(&hostCallback);
            if (effect == nullptr) {
                state.SkipWithError("the module made no instance");
                break;
            }
            effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
            milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            resident.push_back(residentBytes());
            effects.push_back(effect);
        }
        state.PauseTiming();
        for (AEffect* effect : effects) {
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        }
        state.ResumeTiming();
    }
    if (milliseconds.size() == static_cast<size_t>(kInstances)) {
        const int next = kInstances - 1;
        double total = 0.0;
        for (int i = 1; i < kInstances; ++i) {
            total += milliseconds[static_cast<size_t>(i)];
        }
        state.counters["first_ms"] = milliseconds[0];
        state.counters["next_ms"] = total / next;
        state.counters["next_max_ms"] = *std::max_element(milliseconds.begin() + 1, milliseconds.end());
        state.counters["first_KB"] = static_cast<double>(resident[1] - resident[0]) / 1024.0;
        state.counters["next_KB"] = static_cast<double>(resident[kInstances] - resident[1]) / 1024.0 / next;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_SixtyFourInstancesCreatedAndOpened)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
