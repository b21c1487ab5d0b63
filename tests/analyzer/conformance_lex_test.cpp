// Every VHDL file of the conformance suite lexes to its end without a crash,
// in both language modes. Files meant to fail may end at a fatal error.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "analyzer.h"
#include "core_queries.h"
#include "ident_table.h"
#include "lexer.h"
#include "messages.h"
#include "object_header.h"
#include "records.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> conformance_files() {
    std::vector<std::string> files;
    fs::path root = fs::path(SHARED_DIR) / "conformance" / "vests";
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".vhd") files.push_back(entry.path().string());
    return files;
}

// Lexes the file to END OF FILE; returns the number of tokens, or -1 when a
// fatal error stopped it.
long lex_file(const std::string& path, int mode_93) {
    connect_core_queries();  // messages take their lines from the lexer
    init_memory();
    init_predefined_names();
    vhdl93 = mode_93;
    error_count = 0;
    current_source_name = path.c_str();
    analyzer_run().source_stream = fopen(path.c_str(), "r");
    if (!analyzer_run().source_stream) return -2;
    lexer().start(analyzer_run().source_stream);
    long count = 0;
    try {
        // A file of n bytes has at most n + 1 tokens; more means the lexer
        // stopped making progress.
        for (lexer().next(); token().code != TK_END_OF_FILE && count < 50000000; lexer().next()) ++count;
    } catch (const fatal_exit&) {
        count = -1;
    }
    fclose(analyzer_run().source_stream);
    analyzer_run().source_stream = nullptr;
    return count;
}

TEST(ConformanceLexTest, EveryFileLexesToTheEnd) {
    std::vector<std::string> files = conformance_files();
    ASSERT_GT(files.size(), 1000u);
    for (int mode = 1; mode >= 0; --mode) {
        long total = 0;
        std::vector<std::string> failures;
        testing::internal::CaptureStdout();  // the lexer's messages
        for (const std::string& path : files) {
            long n = lex_file(path, mode);
            // A fatal stop ("C0143 : Invalid base", "C0200 : String too long")
            // is a clean end of the run, due only on files meant to fail.
            bool meant_to_fail = path.find("/non_compliant/") != std::string::npos;
            bool stopped_cleanly = n == -1 && meant_to_fail;
            if ((n < 0 && !stopped_cleanly) || n > (long)fs::file_size(path) + 1)
                failures.push_back(path + ": " + std::to_string(n));
            if (n > 0) total += n;
        }
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(failures.empty()) << "mode " << (mode ? 93 : 87) << ": " << failures.size() << " files, first "
                                      << failures.front();
        EXPECT_GT(total, 100000);
    }
}

}  // namespace
