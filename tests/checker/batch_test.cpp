// uniscan started with a results file, as a script runs it: no window and
// no display, the statistic of "test2.txt" appended, errors on stderr.

#include "run_uniscan.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>

namespace uniscan {
namespace {

using test::read_whole;
using test::run_options;
using test::run_uniscan;

constexpr const char* results = "results.txt";

struct batch_case {
    const char* name;
    std::optional<std::string> input;  // test2.txt; none: missing
    std::optional<std::string> results_before;  // none: missing
    std::vector<std::string> arguments;
    int status;
    std::string errors;
    std::optional<std::string> results_after;  // none: still missing
    mode_t input_mode = 0644;
    mode_t results_mode = 0666;
    bool unprivileged = false;
};

const batch_case batch_cases[] = {
    {"value framed by spaces", "a", "", {results}, 0, "", " 255 "},
    {"earlier content kept", "a", "old", {results}, 0, "", "old 255 "},
    {"further arguments ignored", "a", "", {results, "more", "args"}, 0, "", " 255 "},
    {"missing input", std::nullopt, "", {results}, 1, "uniscan: File not found.\n", ""},
    {"empty input", "", "", {results}, 1, "uniscan: Invalid floating point operation.\n", ""},
    {"missing results file not created", "a", std::nullopt, {results}, 1, "uniscan: File not found.\n",
     std::nullopt},
    {"results file in a missing folder", "a", std::nullopt, {"no-folder/results.txt"}, 1,
     "uniscan: Invalid filename.\n", std::nullopt},
    {"results file on a full disk", "a", std::nullopt, {"/dev/full"}, 1, "uniscan: Disk full.\n", std::nullopt},
    {"read-only input is judged", "a", "", {results}, 0, "", " 255 ", 0444, 0666, true},
    {"unreadable input", "a", "", {results}, 1, "uniscan: File access denied.\n", "", 0000, 0666, true},
    {"read-only results file", "a", "", {results}, 1, "uniscan: File access denied.\n", "", 0644, 0444, true},
};

TEST(CheckerBatch, TableOfRuns)
{
    for (const batch_case& c : batch_cases) {
        SCOPED_TRACE(c.name);
        test::temp_folder folder;
        if (c.input)
            folder.write("test2.txt", *c.input, c.input_mode);
        if (c.results_before)
            folder.write(results, *c.results_before, c.results_mode);

        test::run_result run = run_uniscan(c.arguments, {folder.path(), "C", c.unprivileged});

        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.output, "");
        if (c.results_after) {
            EXPECT_EQ(read_whole(folder / results), *c.results_after);
        } else {
            EXPECT_FALSE(std::filesystem::exists(folder / results));
        }
    }
}

TEST(CheckerBatch, ThreeRunsCollectOneLine)
{
    test::temp_folder folder;
    folder.write(results, "");
    for (const std::string& input : {std::string("a"), test::each_value(0, 226, 9), test::each_value(0, 7)}) {
        folder.write("test2.txt", input);
        EXPECT_EQ(run_uniscan({results}, {folder.path()}).status, 0);
    }
    EXPECT_EQ(read_whole(folder / results), " 255  261  248 ");
}

TEST(CheckerBatch, InputMayBeItsOwnResultsFile)
{
    // The input is closed before the results file is opened.
    test::temp_folder folder;
    folder.write("test2.txt", "a");
    EXPECT_EQ(run_uniscan({"test2.txt"}, {folder.path()}).status, 0);
    EXPECT_EQ(read_whole(folder / "test2.txt"), "a 255 ");
}

bool locale_installed(const char* name)
{
    locale_t locale = ::newlocale(LC_ALL_MASK, name, nullptr);
    if (locale == nullptr)
        return false;
    ::freelocale(locale);
    return true;
}

TEST(CheckerBatch, DecimalSeparatorOfTheUsersLocale)
{
    const struct {
        const char* locale;
        const char* results_after;
    } cases[] = {
        {"C", " 2.55E4 "},
        {"de_DE.UTF-8", " 2,55E4 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        if (!locale_installed(c.locale)) {
            ADD_FAILURE() << c.locale << " is not installed (scripts/bootstrap generates it)";
            continue;
        }
        test::temp_folder folder;
        folder.write("test2.txt", std::string(100, 'a'));
        folder.write(results, "");
        EXPECT_EQ(run_uniscan({results}, {folder.path(), c.locale}).status, 0);
        EXPECT_EQ(read_whole(folder / results), c.results_after);
    }
}

}  // namespace
}  // namespace uniscan
