// The pass pipeline: the IR lowering passes and the machine-code back end,
// found by name in the environment's module registry. Normally every
// procedure goes through all passes in turn through one dispatch pass; in
// verbose mode (-d) each pass runs over the whole file and the assembly
// listing is written before the assembler runs.
#pragma once
#include <string>
#include <vector>

// The passes in pipeline order, with the options each is given.
struct pipeline_step_t {
    const char* pass;
    const char* options;  // null: none
};
const std::vector<pipeline_step_t>& normal_pipeline();
// The listing pass's options are the listing path.
const std::vector<pipeline_step_t>& verbose_pipeline();

// Registers every pass of the back end that this build holds.
void register_back_end_passes();

// Runs the pipeline once. A pass of the pipeline that is not registered is
// reported when there is code for it to work on; without procedures the
// passes present lay out the data alone.
void run_pipeline(const char* listing_path);

// The option vector of a pass: its name, then the words of the option
// text. A word in double quotes keeps its blanks.
std::vector<std::string> option_words(const char* pass, const char* options);
