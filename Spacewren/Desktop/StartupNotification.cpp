/*
 * Builds the startup-notification "remove" message for a startup id and broadcasts it to the X11
 * root window through Qt's own xcb connection. The work is one pass: check platform and id, intern
 * the two message types, quote the id, then send the text in pieces from a short-lived window. No
 * state is kept between calls.
 */
#include "Spacewren/Desktop/StartupNotification.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

namespace Spacewren::StartupNotification {

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    // Waits for the server's answer; the reply is allocated by xcb and is the caller's to free,
    // and null means the request failed.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (reply == nullptr) {
        return XCB_ATOM_NONE;
    }
    const xcb_atom_t found = reply->atom;
    std::free(reply);
    return found;
}

} // namespace

bool complete(const QByteArray& id) {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr || id.isEmpty()) {
        return false;
    }
    xcb_connection_t* connection = x11->connection();
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    if (screen == nullptr || begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE) {
        return false;
    }
    // The value quoted, its quotes and backslashes escaped; the message ends with its nul byte.
    QByteArray quoted = id;
    // Backslashes go first: the other way round, the backslash just put before a quote would
    // itself be doubled.
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    const QByteArray message = "remove: ID=\"" + quoted + "\"" + QByteArray(1, '\0');
    // Sent from a window of its own, in pieces of twenty bytes, to everyone watching the root window.
    const xcb_window_t sender = xcb_generate_id(connection);
    const uint32_t overrideRedirect = 1;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, sender, screen->root, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      &overrideRedirect);
    // A ten-character id makes 24 bytes, so two events: 20 bytes typed `begin`, then 4 typed
    // `more`, the rest left zero by the event's initialisation.
    for (qsizetype offset = 0; offset < message.size(); offset += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, message.constData() + offset,
                    static_cast<std::size_t>(std::min<qsizetype>(20, message.size() - offset)));
        xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_destroy_window(connection, sender);
    // Requests wait in xcb's buffer until flushed.
    xcb_flush(connection);
    return true;
}

} // namespace Spacewren::StartupNotification
