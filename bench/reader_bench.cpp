// Reader operations and a whole in-process run of the tool on the demo image.
#include <benchmark/benchmark.h>

#include <string>

#include "d88/d88_image.h"
#include "tests/support/demo_image.h"
#include "tests/support/in_process_run.h"
#include "tests/support/scratch_dir.h"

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
    if (!reader.open(demo().imagePath.c_str())) {
        state.SkipWithError("the demo image cannot be opened");
        return;
    }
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
    if (!reader.open(demo().imagePath.c_str())) {
        state.SkipWithError("the demo image cannot be opened");
        return;
    }
    reader.selectDisk(0);
    reader.setSectorRange(1, 16);
    std::uint8_t buffer[1280];
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.readSectors(20, 10, 0, 15, 1, buffer, 1280));
    }
}
BENCHMARK(spanAcrossTrack);

void wholeRun(benchmark::State& state) {
    // The run's console lines go to the null device, not into the report.
    for (auto _ : state) {
        if (sweep::runInProcess(demo().imagePath, demo().dir.path()) != 0) state.SkipWithError("d88cut failed");
    }
}
BENCHMARK(wholeRun)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
