// The cost of the save store: a durable write waits for the disk, a read does not.

#include "backends/store/SqliteSettingsStore.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// A save file in a fresh temporary folder, removed afterwards.
class BenchSave {
public:
    BenchSave() {
        const char* base = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkdtemp overwrites the six X's in place, so
        // the string must be writable and holds the real path afterwards.
        std::string pattern =
            std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/routeline-store-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed for " + pattern);
        }
        folder_ = pattern;
        // Opened only now because the folder has to exist first, which is why the member is an
        // optional.
        store_.emplace(folder_ / "saves.db");
        // The keys a real save holds.
        for (const char* key :
             {"once", "Once", "scend", "quality", "control", "cash", "car1", "car2", "car3", "car4",
              "currentPlayer", "levels", "levels_career", "levels2", "levels_free", "review"}) {
            store_->SetInt(key, 1);
        }
        store_->SetFloat("sound", 0.7f);
        store_->SetString("time", "Day");
    }
    ~BenchSave() {
        // The store goes before its folder: members are destroyed only after this body, when the
        // files would already be gone.
        store_.reset();
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    // A copy would remove the same folder a second time.
    BenchSave(const BenchSave&) = delete;
    BenchSave& operator=(const BenchSave&) = delete;

    backends::SqliteSettingsStore& store() { return *store_; }

private:
    std::filesystem::path folder_;
    std::optional<backends::SqliteSettingsStore> store_;
};

void BM_DurableWriteInt(benchmark::State& state) {
    BenchSave save;
    std::int32_t cash = 0;
    for ([[maybe_unused]] auto _ : state) {
        // Each pass writes a new value (2000, 4000, 6000), never the one already stored.
        save.store().SetInt("cash", cash += 2000);
    }
    state.SetItemsProcessed(state.iterations());
}
// Waiting for the disk uses little processor time, so the wall clock is what gets measured.
BENCHMARK(BM_DurableWriteInt)->UseRealTime();

void BM_DurableWriteString(benchmark::State& state) {
    BenchSave save;
    const std::string times[] = {"Day", "Night", "Snow", "Autumn"};
    std::size_t next = 0;
    for ([[maybe_unused]] auto _ : state) {
        // The index wraps after four, so neighbouring writes differ: Day, Night, Snow, Autumn,
        // Day.
        save.store().SetString("time", times[next++ % std::size(times)]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DurableWriteString)->UseRealTime();

// The menu reads "cash" every frame.
void BM_ReadInt(benchmark::State& state) {
    BenchSave save;
    for ([[maybe_unused]] auto _ : state) {
        // Keeps the compiler from dropping a read whose result is unused.
        benchmark::DoNotOptimize(save.store().GetInt("cash"));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadInt);

void BM_ReadMissingKey(benchmark::State& state) {
    BenchSave save;
    for ([[maybe_unused]] auto _ : state) {
        // The constructor doesn't write this key, so each lookup misses.
        benchmark::DoNotOptimize(save.store().HasKey("removeads"));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadMissingKey);

} // namespace

BENCHMARK_MAIN();
