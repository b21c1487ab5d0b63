// Reading payload words of symbols that may be null or have no payload.
#pragma once
#include "records.h"

// Word n of the symbol's payload as a pointer; null for a null symbol or
// one without payload.
template <typename T = symbol_t>
T* pword(const symbol_t* s, int n) {
    return s && s->payload ? reinterpret_cast<T*>(s->payload[n]) : nullptr;
}
