// Under a limit on the process's memory (ulimit -v) no exception ends either
// program: d88cut's searches read for themselves where the records of walks
// cannot be kept, so it cuts what it cuts without the limit; d88info says that
// it ran out of memory, with status 1, where it cannot check without it.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/tool_runner.h"
#include "tests/support/byte_assert.h"
#include "tests/support/chain_image.h"

using namespace e2e;

TEST(MemoryLimit, NoProgramAbortsAndD88cutCutsAsWithout) {
    D88CUT_NEEDS_POSIX_SHELL();
    if (D88CUT_SANITIZED) GTEST_SKIP() << "the sanitizers' shadow memory does not fit under a memory limit";
    const testimage::ScratchDir imageDir;
    // 64 disks whose tracks lead into one chain, and one whose 164 tracks
    // start at records of their own: the walks' records take megabytes.
    const std::string colliding =
        imageDir.write("colliding.d88", testimage::chainImageOf(64, 16 << 10, 0, testimage::ChainIds::Colliding, false))
            .string();
    const std::string starts =
        imageDir.write("starts.d88", testimage::chainImageOf(8, 21440, 4, testimage::ChainIds::Distinct, true))
            .string();
    // d88info maps the libraries of its archives before it runs: its limits
    // stand on what it needs to start at all.
    const long infoBase = startingMemoryKib(D88INFO_BINARY);
    ASSERT_NE(0, infoBase) << "d88info does not start under 400 MB";
    for (const std::string& image : {colliding, starts}) {
        SCOPED_TRACE(image);
        for (const long limit : {8000L, 16000L}) {
            SCOPED_TRACE(limit);
            const testimage::ScratchDir free, limited;
            const ToolRun expected = runScript(R"("$1" "$2" c)", {image}, free);
            const ToolRun run = runScript("ulimit -v " + std::to_string(limit) + R"(; "$1" "$2" c)", {image}, limited);
            expectRun(run, expected.process.status, expected.process.out, expected.process.err, expected.files);

            const ToolRun info = runScript("ulimit -v " + std::to_string(infoBase + limit) + R"(; "$3" "$2")",
                                           {image, D88INFO_BINARY}, limited);
            const ToolRun infoFree = runScript(R"("$3" "$2")", {image, D88INFO_BINARY}, free);
            const std::string said = "d88info: out of memory; the run ends here\n";
            if (info.process.status == infoFree.process.status) {
                EXPECT_EQ(infoFree.process.out, info.process.out);
                EXPECT_EQ(infoFree.process.err, info.process.err);
            } else {
                EXPECT_EQ(1, info.process.status) << info.process.err;
                ASSERT_GE(info.process.err.size(), said.size());
                EXPECT_EQ(said, info.process.err.substr(info.process.err.size() - said.size()));
            }
        }
    }
}
