// The demo image generator's command line.
#include "tests/support/demo_image.h"

#include <gtest/gtest.h>

#include "tests/e2e/tool_runner.h"
#include "tests/support/byte_assert.h"

using namespace e2e;

// Runs the generator once per case, each in a new empty directory, and compares status, both
// streams and what is left on disk. Usage goes to standard output with status 0 when asked for,
// and to standard error after the complaint, with status 2, when the arguments are wrong.
TEST(MakeDemoImage, SaysWhatItWroteAndRefusesWhatIsNoFile) {
    const std::string usage =
        "Usage: make_demo_image FILE [--disk-a-copies N]\n"
        "Writes the demo image of d88cut to FILE: Disk A, Disk B and Disk C back to back,\n"
        "or N copies of Disk A.\n";
    // Taken from the image the library builds, so the expected message follows a change of the
    // demo disks.
    const std::string demoSize = std::to_string(testimage::demoImage().size());
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        // An out that begins with "@" is a pattern: the directory's path is known only once the
        // case runs.
        std::string out, err;
        const char* written;  // the file expected in the directory, or nullptr
    } cases[] = {
        {"no argument", {}, 2, "", usage, nullptr},
        {"--help", {"--help"}, 0, usage, "", nullptr},
        {"-h, also after a file", {"demo.d88", "-h"}, 0, usage, "", nullptr},
        {"a name that begins with -",
         {"-demo.d88"},
         2,
         "",
         "make_demo_image: unknown option -demo.d88\n" + usage,
         nullptr},
        {"copies without a number",
         {"demo.d88", "--disk-a-copies"},
         2,
         "",
         "make_demo_image: --disk-a-copies needs a number\n" + usage,
         nullptr},
        {"copies that are no number",
         {"demo.d88", "--disk-a-copies", "2x"},
         2,
         "",
         "make_demo_image: --disk-a-copies takes 1 to 64, not 2x\n" + usage,
         nullptr},
        {"no copies",
         {"demo.d88", "--disk-a-copies", "0"},
         2,
         "",
         "make_demo_image: --disk-a-copies takes 1 to 64, not 0\n" + usage,
         nullptr},
        {"two files", {"a.d88", "b.d88"}, 2, "", "make_demo_image: more than one file: b.d88\n" + usage, nullptr},
        {"a file", {"demo.d88"}, 0, "@: Disk A, Disk B and Disk C, " + demoSize + " bytes\n", "", "demo.d88"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testimage::ScratchDir cwd;
        std::vector<std::string> argv = {"make_demo_image"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const testimage::ProcessResult run = testimage::runProcess(MAKE_DEMO_IMAGE_BINARY, argv, cwd.path());
        std::string out = c.out;
        // Puts the real path in place of "@" and keeps the rest from the first colon on: "@: Disk
        // A, ..." becomes "make_demo_image: wrote DIR/demo.d88: Disk A, ...".
        if (out.rfind('@', 0) == 0) {
            out = "make_demo_image: wrote " + (cwd.path() / "demo.d88").u8string() + out.substr(out.find(':'));
        }
        EXPECT_EQ(c.status, run.status);
        EXPECT_EQ(out, run.out);
        EXPECT_EQ(c.err, run.err);
        const Files files = testimage::directoryContents(cwd.path());
        // Holds for the help cases too: "demo.d88 -h" names a file, yet none may be created.
        if (c.written == nullptr) {
            EXPECT_TRUE(files.empty());
        } else {
            // Exactly one file, so nothing temporary may stay beside the image.
            ASSERT_EQ(1u, files.size());
            EXPECT_TRUE(testimage::sameBytes(testimage::demoImage(), files.at(c.written)));
        }
    }
}
