// The save store opened on arbitrary bytes as its database file. Whatever the bytes, the store opens,
// reads, takes a write and reads it back; and a file it can't use is moved aside whole, never lost.
//
// One scratch folder serves the whole run (in RAM where there is one, as every write is synced before
// it returns); after each input only the files the store can leave there are removed, so that an input
// costs the store's own work and little of the file system's.
#include "FuzzSetup.h"
#include "backends/store/SqliteSettingsStore.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// The companions SQLite keeps beside a database, which the store moves aside with it.
constexpr const char* kCompanions[] = {"", "-wal", "-shm", "-journal"};

std::filesystem::path& scratchFolder() {
    static std::filesystem::path dir;
    return dir;
}

const std::filesystem::path& makeScratchFolder() {
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    scratchFolder() = base / ("routeline-store-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(scratchFolder(), ec);
    std::filesystem::create_directories(scratchFolder(), ec);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scratchFolder(), ignored);
    });
    return scratchFolder();
}

void removeWithCompanions(const std::filesystem::path& file) {
    for (const char* suffix : kCompanions) {
        ::unlink((file.native() + suffix).c_str());
    }
}

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

} // namespace

ROUTELINE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = makeScratchFolder() / "saves.db";
    const std::string bytes(fuzz::text(data, size));
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    std::filesystem::path movedTo;
    {
        backends::SqliteSettingsStore store(file);
        (void)store.GetInt("levels");
        (void)store.GetFloat("volume");
        (void)store.GetString("scend");
        store.SetInt("cash", 2000);
        if (store.GetInt("cash") != 2000) {
            std::abort(); // a write that returned must read back
        }
        if (store.recoveredFromDamage()) {
            movedTo = store.damagedFileMovedTo();
            if (readAll(movedTo) != bytes) {
                std::abort(); // the damaged file must be kept as it was
            }
        }
    }
    removeWithCompanions(file);
    if (!movedTo.empty()) {
        removeWithCompanions(movedTo);
    }
    return 0;
}
