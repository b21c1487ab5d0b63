// The run of the library utility: the object file, the index, the update,
// and the atomic rewrite of the index.
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "library_utility.h"
#include "lib_index.h"
#include "lib_search.h"
#include "messages.h"
#include "output_file.h"

static FILE* object_file = nullptr;

void libutil_cleanup() {
    if (object_file) {
        fclose(object_file);
        object_file = nullptr;
    }
    remove_tracked_files();
}

// The index file name: the argument with the extension "lib" when it has none.
static std::string index_file_name(const std::string& argument) {
    std::vector<char> name(argument.size() + 8);
    strcpy(name.data(), argument.c_str());
    default_ext(name.data(), "lib");
    return name.data();
}

int libutil_run(const libutil_request_t& request) {
    std::string object_name;
    object_file = open_object_argument(request.object_argument, &object_name);
    if (!object_file) {
        print_line(format_message("Could not open object file %s.", request.object_argument.c_str()));
        return 1;
    }
    // A candidate that failed its header check before another one opened
    // has been reported; it does not make the run fail.
    const int32_t errors_before = error_count;

    const std::string index_name = index_file_name(request.index_argument);
    // An index that exists is updated, even when it cannot be read: it is
    // then refused rather than replaced by a new one.
    struct stat st;
    bool exists = stat(index_name.c_str(), &st) == 0 || errno != ENOENT;
    // Removing entries from an index that does not exist would only create
    // an empty one: the name is more likely mistyped.
    if (request.remove_only && !exists) {
        print_line(format_message("Could not open library file %s.", index_name.c_str()));
        return 1;
    }
    print_line(format_message(exists ? "Updating %s..." : "Creating %s...", index_name.c_str()));
    // Held until the new index is in place: concurrent updates serialise.
    lib_index_lock lock(index_name.c_str());
    load_lib_index(index_name.c_str());

    const std::string object_path = object_index_path(object_name);
    lib_remove_object(object_path.c_str());
    if (!request.remove_only) {
        print_line(format_message("  reading %s", object_name.c_str()));
        lib_add_units(object_path.c_str(), read_object_units(object_file));
    }
    fclose(object_file);
    object_file = nullptr;

    if (error_count > errors_before) return 1;  // the index stays as it was
    save_lib_index(index_name.c_str());
    lib_clear();
    return 0;
}
