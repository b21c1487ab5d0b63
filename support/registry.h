// The installation's registry values (InstallPath, LibraryPath), read from a
// registry file in INI form with one section per key path.
#pragma once

// Text of the value, in a buffer that the next call overwrites, or null when
// neither key path can be opened, the value is missing or it is too long.
// The second key path is read only when the first cannot be opened.
const char* read_registry_value(const char* value_name);

// Path of the registry file in use: $OXBURY_REGISTRY, else
// etc/oxbury/registry.ini under the parent of the program's directory when it
// exists, else /etc/oxbury/registry.ini.
const char* registry_file_path();
