// Runs a fuzz harness over saved inputs instead of fuzzing: every file in the folders (and every file
// named) is fed to it once. The test suite uses this to replay each harness's corpus and every input
// that ever crashed it, with the ordinary compilers and sanitizers.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

int replayFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", file.string().c_str());
        return 1;
    }
    std::stringstream all;
    all << in.rdbuf();
    const std::string bytes = all.str();
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    LLVMFuzzerInitialize(&argc, &argv);
    int failures = 0;
    std::size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path at(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(at, ec)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(at)) {
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
            std::sort(files.begin(), files.end());
            for (const auto& f : files) {
                failures += replayFile(f);
                ++count;
            }
        } else if (std::filesystem::exists(at, ec)) {
            failures += replayFile(at);
            ++count;
        }
    }
    std::printf("replayed %zu input(s)\n", count);
    return failures == 0 ? 0 : 1;
}
