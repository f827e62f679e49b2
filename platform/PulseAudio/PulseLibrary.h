/*
 * Declares a table with one pointer for each libpulse function the program calls, and the accessor
 * that returns it filled. The pointer types are taken from libpulse's own header, so that header
 * is needed to build, while the library itself is needed only when pulseLibrary() is first called.
 * PulseContext.h does not include this header, which keeps libpulse's types out of the code that
 * merely uses contexts and streams.
 */
#pragma once
// libpulse, opened the first time a sound server context is made rather
// than linked: with the sound file and codec libraries it brings it would
// add a dozen libraries to every start of the program, which opens no
// stream before the window is up. The members keep libpulse's names.

#include <pulse/pulseaudio.h>

namespace platform::pulse {

// Each member takes its type from the real declaration, so a call through it is checked like a
// direct one. The null defaults last only until the table is filled; a default-constructed
// PulseLibrary can't be called through.
struct PulseLibrary {
    // decltype doesn't evaluate its operand, so naming the function here creates no link-time
    // reference to it. The leading :: picks the global function rather than the member of the same
    // name being declared.
    decltype(&::pa_channel_map_init_auto) pa_channel_map_init_auto = nullptr;
    decltype(&::pa_context_connect) pa_context_connect = nullptr;
    decltype(&::pa_context_disconnect) pa_context_disconnect = nullptr;
    decltype(&::pa_context_errno) pa_context_errno = nullptr;
    decltype(&::pa_context_get_server_info) pa_context_get_server_info = nullptr;
    decltype(&::pa_context_get_sink_info_by_index) pa_context_get_sink_info_by_index = nullptr;
    decltype(&::pa_context_get_sink_info_by_name) pa_context_get_sink_info_by_name = nullptr;
    decltype(&::pa_context_get_sink_input_info_list) pa_context_get_sink_input_info_list = nullptr;
    decltype(&::pa_context_get_source_info_list) pa_context_get_source_info_list = nullptr;
    decltype(&::pa_context_get_source_output_info_list) pa_context_get_source_output_info_list =
        nullptr;
    decltype(&::pa_context_get_module_info_list) pa_context_get_module_info_list = nullptr;
    decltype(&::pa_context_get_state) pa_context_get_state = nullptr;
    decltype(&::pa_context_load_module) pa_context_load_module = nullptr;
    decltype(&::pa_context_new_with_proplist) pa_context_new_with_proplist = nullptr;
    decltype(&::pa_context_set_state_callback) pa_context_set_state_callback = nullptr;
    decltype(&::pa_context_set_subscribe_callback) pa_context_set_subscribe_callback = nullptr;
    decltype(&::pa_context_subscribe) pa_context_subscribe = nullptr;
    decltype(&::pa_context_unload_module) pa_context_unload_module = nullptr;
    decltype(&::pa_context_unref) pa_context_unref = nullptr;
    // Converts between libpulse's byte counts and the frames PulseContext.h counts in: float32
    // with 2 channels is 8 bytes a frame, so 1024 frames are 8192 bytes.
    decltype(&::pa_frame_size) pa_frame_size = nullptr;
    decltype(&::pa_operation_get_state) pa_operation_get_state = nullptr;
    // Server queries and module requests hand back an operation whose reference belongs to the
    // caller; each one obtained has to be released through this, or it leaks.
    decltype(&::pa_operation_unref) pa_operation_unref = nullptr;
    decltype(&::pa_proplist_free) pa_proplist_free = nullptr;
    decltype(&::pa_proplist_gets) pa_proplist_gets = nullptr;
    decltype(&::pa_proplist_new) pa_proplist_new = nullptr;
    decltype(&::pa_proplist_sets) pa_proplist_sets = nullptr;
    decltype(&::pa_sample_spec_valid) pa_sample_spec_valid = nullptr;
    // A buffer obtained here is finished either by pa_stream_write or by pa_stream_cancel_write.
    decltype(&::pa_stream_begin_write) pa_stream_begin_write = nullptr;
    decltype(&::pa_stream_cancel_write) pa_stream_cancel_write = nullptr;
    decltype(&::pa_stream_connect_playback) pa_stream_connect_playback = nullptr;
    decltype(&::pa_stream_connect_record) pa_stream_connect_record = nullptr;
    decltype(&::pa_stream_cork) pa_stream_cork = nullptr;
    decltype(&::pa_stream_disconnect) pa_stream_disconnect = nullptr;
    decltype(&::pa_stream_drop) pa_stream_drop = nullptr;
    decltype(&::pa_stream_get_context) pa_stream_get_context = nullptr;
    decltype(&::pa_stream_get_index) pa_stream_get_index = nullptr;
    decltype(&::pa_stream_get_latency) pa_stream_get_latency = nullptr;
    decltype(&::pa_stream_get_state) pa_stream_get_state = nullptr;
    decltype(&::pa_stream_get_time) pa_stream_get_time = nullptr;
    decltype(&::pa_stream_get_timing_info) pa_stream_get_timing_info = nullptr;
    decltype(&::pa_stream_new) pa_stream_new = nullptr;
    // The fragment it returns stays at the head of the record buffer until pa_stream_drop removes
    // it, so peeking again without a drop gives the same data.
    decltype(&::pa_stream_peek) pa_stream_peek = nullptr;
    decltype(&::pa_stream_set_monitor_stream) pa_stream_set_monitor_stream = nullptr;
    decltype(&::pa_stream_set_read_callback) pa_stream_set_read_callback = nullptr;
    decltype(&::pa_stream_set_state_callback) pa_stream_set_state_callback = nullptr;
    decltype(&::pa_stream_set_write_callback) pa_stream_set_write_callback = nullptr;
    decltype(&::pa_stream_unref) pa_stream_unref = nullptr;
    decltype(&::pa_stream_update_timing_info) pa_stream_update_timing_info = nullptr;
    decltype(&::pa_stream_write) pa_stream_write = nullptr;
    decltype(&::pa_strerror) pa_strerror = nullptr;
    decltype(&::pa_threaded_mainloop_free) pa_threaded_mainloop_free = nullptr;
    decltype(&::pa_threaded_mainloop_get_api) pa_threaded_mainloop_get_api = nullptr;
    // Tells whether the caller is already on the loop thread, where waiting for the server would
    // block the very thread that has to handle its answer.
    decltype(&::pa_threaded_mainloop_in_thread) pa_threaded_mainloop_in_thread = nullptr;
    decltype(&::pa_threaded_mainloop_lock) pa_threaded_mainloop_lock = nullptr;
    decltype(&::pa_threaded_mainloop_new) pa_threaded_mainloop_new = nullptr;
    decltype(&::pa_threaded_mainloop_signal) pa_threaded_mainloop_signal = nullptr;
    decltype(&::pa_threaded_mainloop_start) pa_threaded_mainloop_start = nullptr;
    decltype(&::pa_threaded_mainloop_stop) pa_threaded_mainloop_stop = nullptr;
    decltype(&::pa_threaded_mainloop_unlock) pa_threaded_mainloop_unlock = nullptr;
    // Must be called with the loop's lock held: it releases the lock while sleeping and takes it
    // again before returning. Since it can wake for an unrelated signal, the awaited condition has
    // to be checked again in a loop.
    decltype(&::pa_threaded_mainloop_wait) pa_threaded_mainloop_wait = nullptr;
    decltype(&::pa_timeval_age) pa_timeval_age = nullptr;
};

// The process's libpulse, opened on the first call and kept open. Throws
// PulseError naming the library and why when it cannot be opened or lacks a
// function; a later call tries again.
const PulseLibrary& pulseLibrary();

}  // namespace platform::pulse
