// The analyzer's answers to the questions that core code asks while it
// binds, checks and resets (see analyzer_queries.h): handed to core before a
// design file is read.
#pragma once

void connect_core_queries();
