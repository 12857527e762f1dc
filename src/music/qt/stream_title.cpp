#include "music/qt/stream_title.h"

#include <gst/gst.h>

#include <mutex>

namespace music {
namespace {

std::mutex g_mutex;
std::string g_title;  // guarded by g_mutex

std::string currentTitle() {
    std::lock_guard lock(g_mutex);
    return g_title;
}

// Each stream the sink plays takes the track's title before its first buffer, unless a title
// tag passed first (gstreamer's sink names the stream after it, and after any later one).
// The probe stays for the sink's life: Qt plays every track through the same sink.
constexpr const char* kPending = "imagesaver-title-pending";

GstPadProbeReturn nameStream(GstPad* pad, GstPadProbeInfo* info, gpointer) {
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START) {
            g_object_set_data(G_OBJECT(pad), kPending, GINT_TO_POINTER(1));
        } else if (GST_EVENT_TYPE(event) == GST_EVENT_TAG) {
            GstTagList* tags = nullptr;
            gst_event_parse_tag(event, &tags);
            gchar* title = nullptr;
            if (tags && gst_tag_list_get_string(tags, GST_TAG_TITLE, &title)) {
                g_object_set_data(G_OBJECT(pad), kPending, nullptr);
            }
            g_free(title);
        }
        return GST_PAD_PROBE_OK;
    }
    if (!g_object_get_data(G_OBJECT(pad), kPending)) return GST_PAD_PROBE_OK;
    g_object_set_data(G_OBJECT(pad), kPending, nullptr);
    const std::string title = currentTitle();
    if (!title.empty()) {
        GstTagList* tags = gst_tag_list_new(GST_TAG_TITLE, title.c_str(), nullptr);
        gst_tag_list_set_scope(tags, GST_TAG_SCOPE_STREAM);
        gst_pad_send_event(pad, gst_event_new_tag(tags));
    }
    return GST_PAD_PROBE_OK;
}

// Every element added to any bin: a PulseAudio sink gets the role and the title probe.
gboolean elementAdded(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count < 2) return TRUE;
    auto* element = static_cast<GObject*>(g_value_get_object(&values[1]));
    if (!element || g_strcmp0(G_OBJECT_TYPE_NAME(element), "GstPulseSink") != 0) return TRUE;
    GstStructure* properties =
        gst_structure_new("properties", "media.role", G_TYPE_STRING, "music", nullptr);
    g_object_set(element, "stream-properties", properties, nullptr);
    gst_structure_free(properties);
    if (GstPad* pad = gst_element_get_static_pad(GST_ELEMENT(element), "sink")) {
        gst_pad_add_probe(
            pad,
            GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
            nameStream, nullptr, nullptr);
        gst_object_unref(pad);
    }
    return TRUE;
}

void installHook() {
    static std::once_flag once;
    std::call_once(once, [] {
        gst_init(nullptr, nullptr);
        const guint signal = g_signal_lookup("element-added", GST_TYPE_BIN);
        if (signal != 0) g_signal_add_emission_hook(signal, 0, elementAdded, nullptr, nullptr);
    });
}

}  // namespace

void SetMediaStreamTitle(const std::string& title) {
    installHook();
    std::lock_guard lock(g_mutex);
    g_title = title;
}

}  // namespace music
