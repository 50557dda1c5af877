// The "builtin" channel type: reads and clamped seeks over a built-in file's bytes.
//
// Invariant: 0 <= offset <= size for every open channel.
#include "runtime/builtin_channel.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/format_engine.h"

namespace {

// Any fixed number does: channel names only need to be unique within the process, which the
// counter guarantees (Tcl refuses to register two channels of one name).
constexpr unsigned kChannelTag = 0xe7b1;
unsigned channelCounter = 1;

struct BuiltinChannelState {
    const char *content;
    int32_t size;
    int32_t offset;
    Tcl_Channel channel;
    Tcl_TimerToken readableTimer;  // pending readable notification, or null
};

int CloseProc(ClientData data, Tcl_Interp *) {
    BuiltinChannelState *state = static_cast<BuiltinChannelState *>(data);
    if (state->readableTimer) Tcl_DeleteTimerHandler(state->readableTimer);
    Tcl_Free(reinterpret_cast<char *>(state));
    return 0;
}

int InputProc(ClientData data, char *buffer, int toRead, int *errorCode) {
    BuiltinChannelState *state = static_cast<BuiltinChannelState *>(data);
    *errorCode = 0;
    int32_t available = state->size - state->offset;
    int32_t count = toRead < available ? toRead : available;
    if (count <= 0) return 0;
    std::memcpy(buffer, state->content + state->offset, static_cast<size_t>(count));
    state->offset += count;
    return count;
}

// Never reached through Tcl, which does not write to a channel opened readable only; a
// write that did get here fails as on a read-only file system instead of reporting 0 bytes
// written, which a caller would retry for ever.
int OutputProc(ClientData, const char *, int, int *errorCode) {
    *errorCode = EROFS;
    return -1;
}

// From the start (0 and any unknown mode), the current position (1) or the end (2); the
// target is clamped to 0..size and never reported as an error.
Tcl_WideInt WideSeekProc(ClientData data, Tcl_WideInt offset, int mode, int *errorCode) {
    BuiltinChannelState *state = static_cast<BuiltinChannelState *>(data);
    *errorCode = 0;
    Tcl_WideInt origin = mode == SEEK_CUR ? state->offset : mode == SEEK_END ? state->size : 0;
    Tcl_WideInt target;
    // Clamp before adding so a huge offset cannot overflow.
    if (offset > state->size) target = state->size;
    else if (offset < -static_cast<Tcl_WideInt>(state->size)) target = 0;
    else target = origin + offset;
    if (target < 0) target = 0;
    if (target > state->size) target = state->size;
    state->offset = static_cast<int32_t>(target);
    return target;
}

int SeekProc(ClientData data, long offset, int mode, int *errorCode) {
    return static_cast<int>(WideSeekProc(data, offset, mode, errorCode));
}

void NotifyReadable(ClientData data) {
    BuiltinChannelState *state = static_cast<BuiltinChannelState *>(data);
    state->readableTimer = nullptr;
    Tcl_NotifyChannel(state->channel, TCL_READABLE);
}

// The bytes are always there, so a channel is readable whenever someone asks: a zero-delay
// timer reports it, which makes "fileevent readable" and a background fcopy work.
void WatchProc(ClientData data, int mask) {
    BuiltinChannelState *state = static_cast<BuiltinChannelState *>(data);
    if (mask & TCL_READABLE) {
        if (!state->readableTimer) state->readableTimer = Tcl_CreateTimerHandler(0, NotifyReadable, state);
    } else if (state->readableTimer) {
        Tcl_DeleteTimerHandler(state->readableTimer);
        state->readableTimer = nullptr;
    }
}

int GetHandleProc(ClientData, int, ClientData *) { return TCL_ERROR; }

}  // namespace

const Tcl_ChannelType BuiltinChannelType = {
    "builtin",
    TCL_CHANNEL_VERSION_5,
    CloseProc,
    InputProc,
    OutputProc,
    SeekProc,
    nullptr,  // set option
    nullptr,  // get option
    WatchProc,
    GetHandleProc,
    nullptr,  // close2
    nullptr,  // block mode
    nullptr,  // flush
    nullptr,  // handler
    WideSeekProc,
    nullptr,  // thread action
    nullptr,  // truncate
};

Tcl_Channel BuiltinChannelOpen(const char *content, int32_t size) {
    BuiltinChannelState *state =
        reinterpret_cast<BuiltinChannelState *>(Tcl_AttemptAlloc(sizeof(BuiltinChannelState)));
    if (!state) return nullptr;
    *state = BuiltinChannelState{content, size, 0, nullptr, nullptr};
    char *name = Et_FormatToString("etbi_%x_%x", kChannelTag, channelCounter++);
    if (!name) {
        Tcl_Free(reinterpret_cast<char *>(state));
        return nullptr;
    }
    state->channel = Tcl_CreateChannel(&BuiltinChannelType, name, state, TCL_READABLE);
    Tcl_Free(name);
    return state->channel;
}
