/*
 * Fills a table of function pointers from the sound client library at run time and shares one copy
 * of it with the whole program. pulseLibrary() is the way in: its first call has openPulse() open
 * the library, look up each function by name and return the finished table, and later calls get
 * that same table. The lookup is all or nothing. A library that won't open, or a single missing
 * name, ends in PulseError and no table, so code holding the reference can call through the
 * members without checking them for null.
 */
#include "PulseAudio/PulseLibrary.h"

#include "Modules/Modules.h"
#include "PulseAudio/PulseContext.h"

#include <string>

namespace platform::pulse {

namespace {

// The library the headers describe (the client library's ABI 0).
constexpr const char* fileName = "libpulse.so.0";

// Builds the table in a local and returns it only once the last lookup has succeeded, so a failure
// part way leaves nothing half filled behind. It is run through pulseLibrary(); calling it
// directly would repeat the lookups and make a second table.
PulseLibrary openPulse() {
    PulseLibrary library;
    try {
        // Kept open: the contexts and their event loop threads run its code
        // until they end.
        const modules::SystemLibrary opened(fileName);
        // In each of these calls the string is what the library is searched for and the member is
        // where the address lands, so both must name the same function. The compiler checks
        // neither the spelling nor the pairing. A member added to PulseLibrary needs its own line
        // here, or it stays null and the first call through it crashes.
        opened.resolve("pa_channel_map_init_auto", library.pa_channel_map_init_auto);
        opened.resolve("pa_context_connect", library.pa_context_connect);
        opened.resolve("pa_context_disconnect", library.pa_context_disconnect);
        opened.resolve("pa_context_errno", library.pa_context_errno);
        opened.resolve("pa_context_get_server_info", library.pa_context_get_server_info);
        opened.resolve("pa_context_get_sink_info_by_index",
                       library.pa_context_get_sink_info_by_index);
        opened.resolve("pa_context_get_sink_info_by_name",
                       library.pa_context_get_sink_info_by_name);
        opened.resolve("pa_context_get_sink_input_info_list",
                       library.pa_context_get_sink_input_info_list);
        opened.resolve("pa_context_get_source_info_list", library.pa_context_get_source_info_list);
        opened.resolve("pa_context_get_source_output_info_list",
                       library.pa_context_get_source_output_info_list);
        opened.resolve("pa_context_get_module_info_list", library.pa_context_get_module_info_list);
        opened.resolve("pa_context_get_state", library.pa_context_get_state);
        opened.resolve("pa_context_load_module", library.pa_context_load_module);
        opened.resolve("pa_context_new_with_proplist", library.pa_context_new_with_proplist);
        opened.resolve("pa_context_set_state_callback", library.pa_context_set_state_callback);
        opened.resolve("pa_context_set_subscribe_callback",
                       library.pa_context_set_subscribe_callback);
        opened.resolve("pa_context_subscribe", library.pa_context_subscribe);
        opened.resolve("pa_context_unload_module", library.pa_context_unload_module);
        opened.resolve("pa_context_unref", library.pa_context_unref);
        opened.resolve("pa_frame_size", library.pa_frame_size);
        opened.resolve("pa_operation_get_state", library.pa_operation_get_state);
        opened.resolve("pa_operation_unref", library.pa_operation_unref);
        opened.resolve("pa_proplist_free", library.pa_proplist_free);
        opened.resolve("pa_proplist_gets", library.pa_proplist_gets);
        opened.resolve("pa_proplist_new", library.pa_proplist_new);
        opened.resolve("pa_proplist_sets", library.pa_proplist_sets);
        opened.resolve("pa_sample_spec_valid", library.pa_sample_spec_valid);
        opened.resolve("pa_stream_begin_write", library.pa_stream_begin_write);
        opened.resolve("pa_stream_cancel_write", library.pa_stream_cancel_write);
        opened.resolve("pa_stream_connect_playback", library.pa_stream_connect_playback);
        opened.resolve("pa_stream_connect_record", library.pa_stream_connect_record);
        opened.resolve("pa_stream_cork", library.pa_stream_cork);
        // This function, pa_stream_drop and pa_stream_cancel_write share one signature, so a
        // string paired with the wrong one of these members would still compile and then call the
        // wrong function.
        opened.resolve("pa_stream_disconnect", library.pa_stream_disconnect);
        opened.resolve("pa_stream_drop", library.pa_stream_drop);
        opened.resolve("pa_stream_get_context", library.pa_stream_get_context);
        opened.resolve("pa_stream_get_index", library.pa_stream_get_index);
        opened.resolve("pa_stream_get_latency", library.pa_stream_get_latency);
        opened.resolve("pa_stream_get_state", library.pa_stream_get_state);
        opened.resolve("pa_stream_get_time", library.pa_stream_get_time);
        opened.resolve("pa_stream_get_timing_info", library.pa_stream_get_timing_info);
        opened.resolve("pa_stream_new", library.pa_stream_new);
        opened.resolve("pa_stream_peek", library.pa_stream_peek);
        opened.resolve("pa_stream_set_monitor_stream", library.pa_stream_set_monitor_stream);
        // The read and write callback setters also have identical types; swapping them would go
        // unnoticed until a stream ran.
        opened.resolve("pa_stream_set_read_callback", library.pa_stream_set_read_callback);
        opened.resolve("pa_stream_set_state_callback", library.pa_stream_set_state_callback);
        opened.resolve("pa_stream_set_write_callback", library.pa_stream_set_write_callback);
        opened.resolve("pa_stream_unref", library.pa_stream_unref);
        opened.resolve("pa_stream_update_timing_info", library.pa_stream_update_timing_info);
        opened.resolve("pa_stream_write", library.pa_stream_write);
        opened.resolve("pa_strerror", library.pa_strerror);
        opened.resolve("pa_threaded_mainloop_free", library.pa_threaded_mainloop_free);
        opened.resolve("pa_threaded_mainloop_get_api", library.pa_threaded_mainloop_get_api);
        opened.resolve("pa_threaded_mainloop_in_thread", library.pa_threaded_mainloop_in_thread);
        // Lock, unlock, signal's neighbours stop and wait, and free all take just the loop and
        // return nothing, so here too only the matching names keep them apart.
        opened.resolve("pa_threaded_mainloop_lock", library.pa_threaded_mainloop_lock);
        opened.resolve("pa_threaded_mainloop_new", library.pa_threaded_mainloop_new);
        opened.resolve("pa_threaded_mainloop_signal", library.pa_threaded_mainloop_signal);
        opened.resolve("pa_threaded_mainloop_start", library.pa_threaded_mainloop_start);
        opened.resolve("pa_threaded_mainloop_stop", library.pa_threaded_mainloop_stop);
        opened.resolve("pa_threaded_mainloop_unlock", library.pa_threaded_mainloop_unlock);
        opened.resolve("pa_threaded_mainloop_wait", library.pa_threaded_mainloop_wait);
        opened.resolve("pa_timeval_age", library.pa_timeval_age);
    } catch (const modules::ModuleError& error) {
        // Turns the loader's error into the type that users of PulseContext already catch, with
        // the library's name in front of the reason. The code is 0 because no sound server was
        // involved yet. Exceptions other than ModuleError pass through unchanged.
        throw PulseError(std::string(fileName) + " could not be used: " + error.reason(), 0);
    }
    // Returning by value copies plain addresses, which hold only as long as the library stays
    // loaded.
    return library;
}

}  // namespace

const PulseLibrary& pulseLibrary() {
    // openPulse is passed as a template argument, so the function itself is part of what
    // identifies this one-time opening. Its PulseError reaches the caller from here.
    return modules::openedOnce<PulseLibrary, openPulse>();
}

}  // namespace platform::pulse
