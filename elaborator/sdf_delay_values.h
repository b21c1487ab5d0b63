// The VITAL generics that SDF values go to: finding a generic of an
// instance with its delay value, and storing delays and timing-check limits
// into it.
#pragma once
#include <cstdint>
#include <vector>

#include "records.h"
#include "sdf_tree.h"
#include "static_values.h"

// How values are written: the absolute mode replaces, the increment mode adds.
enum sdf_mode { SDF_MODE_ABSOLUTE, SDF_MODE_INCREMENT };

// Settings of one annotation run.
struct sdf_value_settings {
    int32_t delay_index = 1;        // 0 minimum, 1 typical, 2 maximum
    double timescale_factor = 1.0;  // femtoseconds per SDF unit
};
extern sdf_value_settings sdf_settings;

// Starts a run: enters the names of the VITAL delay types and forgets the
// constants made by an earlier run.
void start_sdf_values(int32_t delay_select);

// A VITAL generic of an instance and the value that receives its delays.
struct vital_generic {
    symbol_t* generic = nullptr;
    value_t* value = nullptr;     // reals in femtoseconds: real, or reals[]
    bool is_array = false;        // of an array class: one element per index
    int32_t per_element = 1;      // values per element: 1, 2, 6 or 12
    int32_t elements = 1;         // elements of the generic's type
};

// The generic with that name on the instance (a block, kind 29, or a
// component instance, kind 44), given a value of its own that no other
// instance or object shares. Warns C0009 or C0010 and fails otherwise.
bool lookup_generic(int32_t name_id, symbol_t* instance, vital_generic* found);

// Stores the delays of a path (IOPATH, COND, PORT, INTERCONNECT, DEVICE):
// the values expanded into transition slots; `b` may be null.
void sdf_write_path_delay(int32_t name_id, symbol_t* instance, sdf_mode mode, const sdf_port* a, const sdf_port* b,
                          const sdf_rvalue_list& values);
// Stores one timing-check limit; `b` may be null.
void sdf_write_tchk_value(int32_t name_id, symbol_t* instance, const sdf_port* a, const sdf_port* b,
                          const sdf_rvalue& value);
