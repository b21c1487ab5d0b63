// The elaborator's name for the payload accessor of the core's accessor
// header: word n of a symbol's payload, null for a null symbol or one
// without payload.
#pragma once
#include "payload_access.h"

template <typename T = symbol_t>
T* pword(const symbol_t* s, int n) {
    return word<T>(s, n);
}
