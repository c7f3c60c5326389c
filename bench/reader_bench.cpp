// Reader operations and a whole in-process run of the tool on the demo image.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "d88_image.h"
#include "demo_image.h"
#include "program_state.h"
#include "run.h"
#include "scratch_dir.h"

namespace {

// The demo image, written once into a directory that the runs also cut into.
struct DemoFixture {
    testimage::ScratchDir dir;
    std::string imagePath = dir.write("demo.d88", testimage::demoImage()).string();
};

DemoFixture& demo() {
    static DemoFixture fixture;
    return fixture;
}

void readSectorAt(benchmark::State& state) {
    D88Image reader;
    reader.open(demo().imagePath.c_str());
    reader.selectDisk(0);
    const int r = static_cast<int>(state.range(0));
    std::uint8_t buffer[256];
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.readSector(20, 10, 0, r, 1, buffer, 256));
    }
}
BENCHMARK(readSectorAt)->Arg(1)->Arg(8)->Arg(16)->ArgName("record");

void spanAcrossTrack(benchmark::State& state) {
    D88Image reader;
    reader.open(demo().imagePath.c_str());
    reader.selectDisk(0);
    reader.setSectorRange(1, 16);
    std::uint8_t buffer[1280];
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.readSectors(20, 10, 0, 15, 1, buffer, 1280));
    }
}
BENCHMARK(spanAcrossTrack);

void wholeRun(benchmark::State& state) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(demo().dir.path());
    std::string path = demo().imagePath;
    std::string name = "d88cut";
    char* argv[] = {name.data(), path.data(), nullptr};
    // The run's console lines go to /dev/null, not into the benchmark's report.
    std::fflush(stdout);
    const int savedStdout = dup(1);
    const int devNull = open("/dev/null", O_WRONLY);
    for (auto _ : state) {
        dup2(devNull, 1);
        const int status = runD88Cut(2, argv);
        std::fflush(stdout);
        dup2(savedStdout, 1);
        if (status != 0) state.SkipWithError("d88cut failed");
    }
    close(devNull);
    close(savedStdout);
    std::filesystem::current_path(before);
}
BENCHMARK(wholeRun)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
