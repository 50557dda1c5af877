// The read-only channel type "builtin", which serves the bytes of a built-in file.
#pragma once

#include <cstdint>
#include <tcl.h>

extern const Tcl_ChannelType BuiltinChannelType;

// Opens a readable-only channel on content (size bytes, shared with the store, never copied)
// named "etbi_<tag>_<counter>" in hex; the counter starts at 1 and goes up by one per channel.
// Returns null when the channel state cannot be allocated.
Tcl_Channel BuiltinChannelOpen(const char *content, int32_t size);
