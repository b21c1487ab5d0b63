// The signal descriptor a call passes for a signal actual of a signal
// formal. An actual of a formal of mode out or inout is first replaced by
// the driver the calling process assigns; an actual that is (a part of) a
// signal parameter of the calling subprogram passes the incoming
// descriptor on, or one made from it; any other actual passes the signal's
// own descriptor or one of the call's own over the part.
#include "subprograms.h"

#include "drivers.h"
#include "lower_context.h"
#include "object_names.h"
#include "processes.h"
#include "signal_descriptors.h"
#include "signal_parts.h"

Expression* signal_descriptor_actual(LowerContext& cx, symbol_t* name, symbol_t* formal_type, int mode) {
  if ((mode & 7) != 1) name = driver_target(cx, name);
  symbol_t* signal = object_of_name(name);
  symbol_t* actual_type = signal_name_type(name);
  if (signal && (signal->flags & kDescriptorSignal)) return get_sub_sd(cx, name, formal_type, actual_type);
  return get_param_sd(cx, name, formal_type, actual_type);
}
