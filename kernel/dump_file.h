// Dump files: the value histories of every watch and trace in one binary
// file, written after a batch run.
#pragma once

// Writes (creating or replacing) the file: the current time, then per
// record its name, its entries and an end mark. A file that cannot be
// written ends the run through sim_fatal.
void write_dump_file(const char* name);
