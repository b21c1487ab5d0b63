/*
 * Works in place, one character for one, so lengths never change.
 */
#include "path_separators.h"

void native_path(char* path) {
    for (char* p = path; *p; ++p)
        if (*p == '\\') *p = '/';
}
